// The commands of lbxtool and what they share: the exit statuses, usage errors
// and the handling of --help and --version.
#pragma once

#include <cstddef>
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

// Walks a command's arguments in order for its option loop: the operands (any
// argument not starting with '-', "-" itself, and everything after "--") are
// collected on the way, and each option is offered to the command's tests:
//
//   TArgReader reader(Args);
//   while (reader.NextOption()) {
//     if (reader.Flag("--raw")) raw = true;
//     else if (reader.Value("-o", "--output", value)) folder = value;
//     else reader.Unknown();
//   }
//   archives = reader.Operands();
class TArgReader {
 public:
  explicit TArgReader(const std::vector<std::string>& Args) : FArgs(Args) {}
  // Moves to the next option; false when the arguments are used up.
  bool NextOption();
  const std::string& Option() const { return FArgs[FIndex]; }
  bool Flag(const std::string& Name) const { return Option() == Name; }
  // Reads "-j N", "-jN", "--jobs N" and "--jobs=N" style values: the option with
  // its value inline or in the next argument. False when it is not that option.
  bool Value(const std::string& ShortName, const std::string& LongName, std::string& Value);
  [[noreturn]] void Unknown() const;
  const std::vector<std::string>& Operands() const { return FOperands; }

 private:
  const std::vector<std::string>& FArgs;
  std::size_t FIndex = 0;
  bool FStarted = false;
  bool FOptionsEnd = false;
  std::vector<std::string> FOperands;
};
