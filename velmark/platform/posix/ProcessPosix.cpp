#include <fcntl.h>
#include <signal.h>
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

// The program in a folder, matched without regard to case; an exact match is preferred,
// and is looked up by its name before the folder is read for case variants.
std::string FindInFolder(const fs::path& folder, const std::string& name) {
  const std::string prefix = folder.string() + (folder.string().ends_with('/') ? "" : "/");
  for (const std::string& candidate : ProgramNames(name)) {
    if (IsExecutableFile(prefix + candidate)) return prefix + candidate;
    for (const std::string& path : FindFilesNoCase(prefix, candidate))
      if (IsExecutableFile(path)) return path;
  }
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

// A parent may leave SIGCHLD ignored (or set to reap children on its own); its
// children then vanish when they end and their exit status cannot be read. While
// any child of ours runs, the signal is at its default; the parent's choice
// returns once the last of them has been waited for.
struct TChildSignal {
  std::mutex Mutex;
  int Holders = 0;           // children started and not yet waited for
  bool Changed = false;      // whether the parent's setting was put aside
  struct sigaction Saved {};  // the parent's setting
};

TChildSignal& ChildSignal() {
  static TChildSignal signal;
  return signal;
}

void HoldChildSignalDefault() {
  TChildSignal& state = ChildSignal();
  std::lock_guard<std::mutex> lock(state.Mutex);
  if (state.Holders++ > 0) return;
  struct sigaction current;
  sigaction(SIGCHLD, nullptr, &current);
  state.Changed = current.sa_handler == SIG_IGN || (current.sa_flags & SA_NOCLDWAIT) != 0;
  if (!state.Changed) return;
  state.Saved = current;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGCHLD, &standard, nullptr);
}

void ReleaseChildSignalDefault() {
  TChildSignal& state = ChildSignal();
  std::lock_guard<std::mutex> lock(state.Mutex);
  if (--state.Holders > 0 || !state.Changed) return;
  sigaction(SIGCHLD, &state.Saved, nullptr);
  state.Changed = false;
}

}  // namespace

struct TChildProcess::TState {
  pid_t Pid = -1;
  bool HoldsSignalDefault = false;  // whether this child keeps SIGCHLD at its default

  void HoldSignalDefault() {
    if (!HoldsSignalDefault) HoldChildSignalDefault();
    HoldsSignalDefault = true;
  }
  void LetGoOfSignalDefault() {
    if (HoldsSignalDefault) ReleaseChildSignalDefault();
    HoldsSignalDefault = false;
  }
};

TChildProcess::TChildProcess() : state_(std::make_unique<TState>()) {}

// A child still running when its owner goes is waited for, so none is left behind as a zombie.
TChildProcess::~TChildProcess() {
  if (state_->Pid > 0) WaitForExit();
  state_->LetGoOfSignalDefault();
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
  // The child starts with SIGCHLD at its default too, whatever its parent's choice.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  state_->HoldSignalDefault();
  pid_t pid = -1;
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    state_->LetGoOfSignalDefault();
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
    state_->LetGoOfSignalDefault();
    return false;
  }
  state_->LetGoOfSignalDefault();
  if (WIFSIGNALED(status)) {
    abnormal_ = true;
    ending_ = "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  } else {
    exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
  }
  state_->Pid = -1;
  return true;
}
