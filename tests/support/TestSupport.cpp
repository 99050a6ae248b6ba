/*
 * Starts programs without a shell, captures both output streams and turns signals and sanitizer
 * reports into test failures; scratch folders and file reading support that. Run is the core: it
 * wires two pipes into the child, closes its own write ends, lets Drain read until both streams
 * end, and only then waits for the child. RunVelmark and RunSeqconv wrap it with fixed programs,
 * and ConvertedAlone joins a scratch folder, a RunSeqconv call and ReadBytes. Run, Shell and
 * ReadBytes throw std::runtime_error when they cannot start or open their target, while a child's
 * bad end is recorded as a non-fatal failure.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "velmark-test-XXXXXX").string();
  // mkdtemp writes the unique letters over the six X's in place, so it needs the string's own
  // writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

namespace {

// Reads both pipes until the child has closed them, so neither can fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, a hang-up included: a closed pipe first yields its remaining
      // bytes, then 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe keeps its slot and the indexes of
        // fds and sinks stay matched.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

bool HasSanitizerReport(const std::string& text) {
  return text.find("AddressSanitizer") != std::string::npos ||
         text.find("LeakSanitizer") != std::string::npos ||
         text.find("runtime error:") != std::string::npos;
}

}  // namespace

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& workDir, const std::vector<std::string>& extraEnv) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  // File actions run before the program is loaded, so a relative program path is looked up from
  // workDir.
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argStrings, which must stay unchanged until the spawn.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The inherited environment, less the variables that extraEnv sets anew.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> envStrings = extraEnv;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // Names are compared up to the '=': an extra "TZ=UTC" drops an inherited "TZ=CET".
    bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                [&](const std::string& extra) { return nameOf(extra) == nameOf(entry); });
    if (!replaced) envStrings.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end open, the pipe would never report its end and Drain would
  // not return.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot start " + program);
  }

  RunResult result;
  // Draining comes before waitpid because a child blocked on a full pipe would never exit.
  Drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (result.signal != 0) ADD_FAILURE() << program << " died by signal " << result.signal << "\n" << result.err;
  // Checked apart from the signal, since a sanitizer can report a fault and still let the process
  // exit normally.
  if (HasSanitizerReport(result.err)) ADD_FAILURE() << program << " reported a memory fault:\n" << result.err;
  return result;
}

RunResult RunVelmark(const std::vector<std::string>& args, const std::string& workDir) {
  return Run(VELMARK_EXE, args, workDir);
}

RunResult RunSeqconv(const std::vector<std::string>& args, const std::string& workDir) {
  return Run(SEQCONV_EXE, args, workDir);
}

Bytes ConvertedAlone(const Bytes& xmi) {
  TempDir dir;
  testkit::WriteBytes(dir / "Temp.xmi", xmi);
  const RunResult run = RunSeqconv({"Temp.xmi"}, dir.Path());
  // Status 255 is the expected result of a conversion; a mismatch is recorded and the read below
  // still runs, throwing if there is no output file.
  EXPECT_EQ(run.exitCode, 255) << run.err;
  return ReadBytes(dir / "Temp.MID");
}

std::string Shell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  int rc = pclose(pipe);
  // pclose returns a wait status, from which the exit code must be unpacked; a shell ended by a
  // signal gives -1.
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder))
    if (item.is_regular_file()) names.push_back(item.path().filename().string());
  // Directory iteration has no defined order, so sorting is what makes comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
