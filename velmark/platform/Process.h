// Running another program as a child process.
//
// The command line is split into arguments as the original system splits it
// (blanks separate, double quotes group) and the program is started directly,
// never through a shell. The program is looked for in the running program's
// own folder first, then in the folders of PATH; the current folder is never
// searched. Names match without regard to letter case, and a ".exe" on the
// name is optional. The child gets the caller's environment and current
// folder; it has no console of its own to show, so its standard output is
// discarded while its error messages still reach the caller's standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChildProcess {
 public:
  TChildProcess();
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts the program; false when it cannot be started (see LastError).
  bool Start(const std::string& CommandLine);
  // Blocks until the child has ended; false when its state cannot be read (see LastError).
  bool WaitForExit();

  // After WaitForExit: whether the child ended abnormally (killed, crashed) rather
  // than by exiting; then EndingDescription says how, in the system's words
  // ("signal 9 (Killed)"), otherwise ExitCode holds its exit code.
  bool EndedAbnormally() const { return abnormal_; }
  std::uint32_t ExitCode() const { return exitCode_; }
  const std::string& EndingDescription() const { return ending_; }
  // The system's error number of the last failed call.
  std::uint32_t LastError() const { return lastError_; }

 private:
  struct TState;
  std::unique_ptr<TState> state_;  // the system's handle of the running child
  bool abnormal_ = false;
  std::uint32_t exitCode_ = 0;
  std::string ending_;
  std::uint32_t lastError_ = 0;
};

// The arguments of a command line: blanks separate them, double quotes group
// blanks into one, a backslash before a double quote makes it literal.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);
