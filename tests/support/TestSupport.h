// Shared helpers for the tests: scratch folders, running the real programs,
// reading their output files.
#pragma once

#include <string>
#include <vector>

#include "Bytes.h"

namespace testsupport {

using testkit::Bytes;

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int exitCode = -1;   // the exit status, or -1 when the process ended by a signal
  int signal = 0;      // the signal that ended the process, or 0
  std::string out;     // everything written to standard output
  std::string err;     // everything written to standard error
};

// Runs a program (no shell) in the given folder with the given arguments and
// collects its output. Adds a test failure when the program died by a signal
// or printed a sanitizer report, so no test passes over a memory fault.
// extraEnv entries ("NAME=value") replace inherited variables of that name.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& workDir, const std::vector<std::string>& extraEnv = {});

RunResult RunVelmark(const std::vector<std::string>& args, const std::string& workDir);
RunResult RunSeqconv(const std::vector<std::string>& args, const std::string& workDir);
// What seqconv makes of a song on its own, in a folder of its own ("Temp.xmi"
// to "Temp.MID"); a failed conversion is a test failure.
Bytes ConvertedAlone(const Bytes& xmi);

// Runs an outside tool through the shell (ImageMagick, sox, python3 ...) and
// returns its standard output; the exit status goes to *status when given.
std::string Shell(const std::string& command, int* status = nullptr);

Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);
// The names of the plain files in a folder, sorted.
std::vector<std::string> ListFiles(const std::string& folder);

}  // namespace testsupport
