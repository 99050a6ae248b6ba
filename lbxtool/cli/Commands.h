// lbxtool's command line: the commands, what they share (the exit statuses,
// usage errors, --help and --version) and the one option reader that turns a
// command's options into the plan its job carries out.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

struct TPlanOptions;
struct TViewOptions;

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
int RunPack(const std::vector<std::string>& Args);
int RunGallery(const std::vector<std::string>& Args);
int RunXmi(const std::vector<std::string>& Args);

// Prints Usage (for --help) or the version (for --version) on standard output
// and returns true when Args asks for either before any "--".
bool AnswerHelpOrVersion(const std::vector<std::string>& Args, const std::string& Usage);

// Walks a command's arguments in order for its option loop: the operands (any
// argument not starting with '-', "-" itself, and everything after "--") are
// collected on the way, and each option is offered to the command's tests:
//
//   TArgReader reader(Args);
//   while (reader.NextOption()) {
//     if (reader.Flag("--json")) json = true;
//     else if (!reader.OutputOption(plan.Outputs)) reader.Unknown();
//   }
//   archives = reader.Operands();
//
// The options that more than one command takes are read here, once, into the
// types of the plans the jobs carry out.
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

  // The files the entries become: --raw, --png, --gif, --sheet, --audio.
  bool OutputOption(TPlanOptions& Outputs);
  // How the views are made: --frame-ms N, --soundfont FILE.
  bool ViewOption(TViewOptions& Views);
  // -o/--output, not empty; What names the value in the refusal ("a folder").
  bool OutputNameOption(std::string& Name, const std::string& What);
  // -j/--jobs N, 1 to 1024.
  bool JobsOption(unsigned& Jobs);

 private:
  const std::vector<std::string>& FArgs;
  std::size_t FIndex = 0;
  bool FStarted = false;
  bool FOptionsEnd = false;
  std::vector<std::string> FOperands;
};

// The lines of the usage text that describe the views' options.
extern const std::string ViewsUsage;

// Refuses (EUsageError) views the plan asks for that this build has no writer for.
void CheckViewsAvailable(const TPlanOptions& Outputs);

// The threads when -j is not given: one per core.
unsigned EveryCore();
