// Child processes through CreateProcessA. The program is looked for by us,
// never by the system: with no application name, CreateProcessA would search
// the current folder first, where a stray program of the same name may lie.
// The program found goes in as the application name; the command line stays
// as given ("SEQCONV.exe Temp.xmi").
#include "platform/Process.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "Win32Text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool EndsWithExe(const std::string& name) {
  const std::string exe = ".exe";
  if (name.size() <= exe.size()) return false;
  for (std::size_t i = 0; i < exe.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - exe.size() + i])) != exe[i]) return false;
  return true;
}

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program in a folder (ending with a separator); ".exe" is added when the name lacks it.
// The file system matches names without regard to letter case by itself.
std::string FindInFolder(const std::string& folder, const std::string& name) {
  if (IsPlainFile(folder + name)) return FullPathOf(folder + name);
  if (!EndsWithExe(name) && IsPlainFile(folder + name + ".exe")) return FullPathOf(folder + name + ".exe");
  return "";
}

std::string WithSeparator(const std::string& folder) {
  return folder.empty() || IsSeparator(folder.back()) ? folder : folder + "\\";
}

bool IsAbsolute(const std::string& folder) {
  return (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
         (folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && (folder[1] == '\\' || folder[1] == '/'));
}

std::string OwnFolder() {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::string own(path, length);
  while (!own.empty() && !IsSeparator(own.back())) own.pop_back();
  return own;
}

// The folders searched for a program: our own, then the absolute folders of PATH.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (std::string own = OwnFolder(); !own.empty()) folders.push_back(own);
  const DWORD needed = GetEnvironmentVariableA("PATH", nullptr, 0);
  std::string path(needed, '\0');
  path.resize(needed != 0 ? GetEnvironmentVariableA("PATH", path.data(), needed) : 0);
  std::stringstream entries(path);
  for (std::string entry; std::getline(entries, entry, ';');) {
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
    if (IsAbsolute(entry)) folders.push_back(WithSeparator(entry));
  }
  return folders;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  std::size_t cut = name.size();
  while (cut > 0 && !IsSeparator(name[cut - 1])) --cut;
  if (cut > 0) return FindInFolder(name.substr(0, cut), name.substr(cut));
  for (const std::string& folder : SearchFolders())
    if (std::string found = FindInFolder(folder, name); !found.empty()) return found;
  return "";
}

// Exit codes from 0xC0000000 up are exception statuses: the child crashed or was ended by one.
constexpr DWORD FirstExceptionStatus = 0xC0000000;

std::string HexStatus(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// An inheritable handle for the child's standard streams: the null device.
HANDLE OpenNullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
}

// An inheritable copy of our standard error, or the null device when we have none.
HANDLE InheritableStandardError() {
  HANDLE own = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE copy = nullptr;
  if (own != nullptr && own != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return copy;
  return OpenNullDevice(GENERIC_WRITE);
}

}  // namespace

struct TChildProcess::TState {
  THandle Process;
};

TChildProcess::TChildProcess() : state_(std::make_unique<TState>()) {}

// A child still running when its owner goes runs on by itself; only our handle to it is closed.
TChildProcess::~TChildProcess() = default;

bool TChildProcess::Start(const std::string& CommandLine) {
  const std::vector<std::string> args = SplitCommandLine(CommandLine);
  const std::string program = args.empty() ? std::string() : FindProgram(args.front());
  if (program.empty()) {
    lastError_ = ERROR_FILE_NOT_FOUND;
    return false;
  }

  // The child gets no console: its output is dropped, its error messages reach
  // ours. A console program started without one would get a hidden console of
  // its own, and with it a console host process, once for every song.
  THandle input(OpenNullDevice(GENERIC_READ));
  THandle output(OpenNullDevice(GENERIC_WRITE));
  THandle errors(InheritableStandardError());
  STARTUPINFOA start;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input.Get();
  start.hStdOutput = output.Get();
  start.hStdError = errors.Get();
  PROCESS_INFORMATION info;
  ZeroMemory(&info, sizeof info);

  std::string commandLine = CommandLine;  // CreateProcessA may write into it
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                      nullptr, &start, &info)) {
    lastError_ = GetLastError();
    return false;
  }
  CloseHandle(info.hThread);
  state_->Process.Reset(info.hProcess);
  return true;
}

bool TChildProcess::WaitForExit() {
  DWORD code = 0;
  if (WaitForSingleObject(state_->Process.Get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(state_->Process.Get(), &code)) {
    lastError_ = GetLastError();
    return false;
  }
  if (code >= FirstExceptionStatus) {
    abnormal_ = true;
    ending_ = "exception " + HexStatus(code);
  } else {
    exitCode_ = code;
  }
  state_->Process.Close();
  return true;
}
