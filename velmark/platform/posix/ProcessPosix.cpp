#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Process.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The names a program may go by: as given, and without a ".exe" ending.
std::vector<std::string> ProgramNames(const std::string& name) {
  std::vector<std::string> names{name};
  const std::string exe = ".exe";
  if (name.size() > exe.size() && SameFileNameNoCase(name.substr(name.size() - exe.size()), exe))
    names.push_back(name.substr(0, name.size() - exe.size()));
  return names;
}

bool IsExecutableFile(const fs::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program in a folder, matched without regard to case; an exact match is preferred.
std::string FindInFolder(const fs::path& folder, const std::string& name) {
  const std::string prefix = folder.string() + (folder.string().ends_with('/') ? "" : "/");
  for (const std::string& candidate : ProgramNames(name))
    for (const std::string& path : FindFilesNoCase(prefix, candidate))
      if (IsExecutableFile(path)) return path;
  return "";
}

fs::path OwnFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

// The folders searched for a program: our own, then the absolute folders of PATH.
std::vector<fs::path> SearchFolders() {
  std::vector<fs::path> folders;
  if (fs::path own = OwnFolder(); !own.empty()) folders.push_back(own);
  const char* path = std::getenv("PATH");
  std::stringstream entries(path != nullptr ? path : "");
  for (std::string entry; std::getline(entries, entry, ':');)
    if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
  return folders;
}

std::string SearchProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    fs::path given(name);
    return FindInFolder(given.parent_path().empty() ? fs::path("/") : given.parent_path(),
                        given.filename().string());
  }
  for (const fs::path& folder : SearchFolders())
    if (std::string found = FindInFolder(folder, name); !found.empty()) return found;
  return "";
}

// The program's path, searched for once per name and run: a batch starts the same
// converter for every song, and its search reads whole folders. A name not found
// is searched for again the next time.
std::string FindProgram(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::string> found;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto known = found.find(name); known != found.end()) return known->second;
  std::string path = SearchProgram(name);
  if (!path.empty()) found.emplace(name, path);
  return path;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false, quoted = false;
  for (std::size_t i = 0; i < CommandLine.size(); ++i) {
    char c = CommandLine[i];
    if (c == '\\' && i + 1 < CommandLine.size() && CommandLine[i + 1] == '"') {
      current += '"';
      ++i;
      inArgument = true;
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(current);
  return args;
}

struct TChildProcess::TState {
  pid_t Pid = -1;
};

TChildProcess::TChildProcess() : state_(std::make_unique<TState>()) {}

// A child still running when its owner goes is waited for, so none is left behind as a zombie.
TChildProcess::~TChildProcess() {
  if (state_->Pid > 0) WaitForExit();
}

bool TChildProcess::Start(const std::string& CommandLine) {
  std::vector<std::string> args = SplitCommandLine(CommandLine);
  const std::string program = args.empty() ? std::string() : FindProgram(args.front());
  if (program.empty()) {
    lastError_ = ENOENT;
    return false;
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  state_->Pid = pid;
  return true;
}

bool TChildProcess::WaitForExit() {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(state_->Pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    lastError_ = static_cast<std::uint32_t>(errno);
    return false;
  }
  if (WIFSIGNALED(status)) {
    abnormal_ = true;
    ending_ = "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  } else {
    exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
  }
  state_->Pid = -1;
  return true;
}
