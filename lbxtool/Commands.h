// The commands of lbxtool and what they share: the exit statuses, usage errors
// and the handling of --help and --version.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // something could not be read or written
constexpr int ExitUsage = 2;    // the command line was wrong

// A command line that cannot be run; the message says why.
class EUsageError : public std::runtime_error {
 public:
  explicit EUsageError(const std::string& message) : std::runtime_error(message) {}
};

// Each takes the arguments behind the command's name and returns the exit status.
int RunList(const std::vector<std::string>& Args);
int RunExtract(const std::vector<std::string>& Args);
int RunGallery(const std::vector<std::string>& Args);

// Prints Usage (for --help) or the version (for --version) on standard output
// and returns true when Args asks for either before any "--".
bool AnswerHelpOrVersion(const std::vector<std::string>& Args, const std::string& Usage);

// Reads "-j N", "-jN", "--jobs N" and "--jobs=N" style values: the option at
// Args[i] with its value inline or in the next argument (i then moves on).
// Returns false when Args[i] is not that option.
bool TakeValue(const std::vector<std::string>& Args, std::size_t& i, const std::string& ShortName,
               const std::string& LongName, std::string& Value);
