/*
 * Implements the option reader the commands share, plus the usage text and checks that go with it.
 * A command loops on NextOption, which gathers operands and stops at each option; the command then
 * offers that option to Flag, Value and the grouped readers until one returns true. Value may move
 * the shared index onto the option's value, and the next NextOption call steps past it. Bad values
 * throw EUsageError.
 */
#include <algorithm>
#include <thread>

#include "archive/EntryPlan.h"
#include "cli/Commands.h"
#include "views/PictureGif.h"
#include "views/SongAudio.h"
#include "views/Views.h"

bool TArgReader::NextOption() {
  // The first call must look at argument 0, so the index moves only from the second call on. For
  // "-o out x", Value leaves the index on "out" and the next call starts at "x".
  if (FStarted) ++FIndex;
  FStarted = true;
  for (; FIndex < FArgs.size(); ++FIndex) {
    const std::string& arg = FArgs[FIndex];
    // The emptiness test guards arg[0]. Since FOptionsEnd is tested first, a second "--" counts as
    // an operand.
    if (FOptionsEnd || arg == "-" || arg.empty() || arg[0] != '-')
      FOperands.push_back(arg);
    else if (arg == "--")
      FOptionsEnd = true;
    else
      return true;
  }
  return false;
}

bool TArgReader::Value(const std::string& ShortName, const std::string& LongName, std::string& Value) {
  const std::string& arg = Option();
  if (arg == ShortName || arg == LongName) {
    // The next argument is taken whatever it looks like: "-o --raw" gives the value "--raw".
    if (FIndex + 1 >= FArgs.size()) throw EUsageError("option " + arg + " needs a value");
    Value = FArgs[++FIndex];
    return true;
  }
  // "--jobs=" yields an empty value and still returns true, so callers test for emptiness
  // themselves.
  if (arg.rfind(LongName + "=", 0) == 0) {
    Value = arg.substr(LongName.size() + 1);
    return true;
  }
  // Only two-character names take an attached value, as in "-j8". Options without a short form
  // pass their long name twice, and the length test keeps "--frame-ms5" from being read as 5.
  if (arg.size() > ShortName.size() && arg.rfind(ShortName, 0) == 0 && ShortName.size() == 2) {
    Value = arg.substr(ShortName.size());
    return true;
  }
  return false;
}

void TArgReader::Unknown() const { throw EUsageError("unknown option " + Option()); }

bool TArgReader::OutputOption(TPlanOptions& Outputs) {
  // Several of these may be given together: --png changes the picture format, while each of the
  // others switches on a flag of its own.
  if (Flag("--raw"))
    Outputs.Raw = true;
  else if (Flag("--png"))
    Outputs.Images = TFileFormat::Png;
  else if (Flag("--gif"))
    Outputs.Gif = true;
  else if (Flag("--sheet"))
    Outputs.Sheet = true;
  else if (Flag("--audio"))
    Outputs.Audio = true;
  else
    return false;
  return true;
}

bool TArgReader::ViewOption(TViewOptions& Views) {
  std::string value;
  if (Value("--frame-ms", "--frame-ms", value)) {
    // Six digits at most, so stoul can neither overflow nor throw. Other text becomes 0, which is
    // below the range, and one message covers both cases.
    const bool digits = !value.empty() && value.size() <= 6 && value.find_first_not_of("0123456789") == std::string::npos;
    const unsigned ms = digits ? static_cast<unsigned>(std::stoul(value)) : 0;
    if (ms < MinFrameMs || ms > MaxFrameMs)
      throw EUsageError("--frame-ms needs milliseconds from " + std::to_string(MinFrameMs) + " to " +
                        std::to_string(MaxFrameMs) + ", not '" + value + "'");
    Views.FrameMs = ms;
  } else if (Value("--soundfont", "--soundfont", value)) {
    if (value.empty()) throw EUsageError("--soundfont needs a file");
    Views.SoundFont = value;
  } else {
    return false;
  }
  return true;
}

bool TArgReader::OutputNameOption(std::string& Name, const std::string& What) {
  std::string value;
  if (!Value("-o", "--output", value)) return false;
  if (value.empty()) throw EUsageError("-o needs " + What);
  Name = value;
  return true;
}

bool TArgReader::JobsOption(unsigned& Jobs) {
  std::string text;
  if (!Value("-j", "--jobs", text)) return false;
  // Same scheme as --frame-ms: "0008" is accepted as 8, while "abc", "-2" and "10000" become 0 and
  // are refused.
  const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const unsigned jobs = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
  if (jobs < 1 || jobs > 1024) throw EUsageError("-j needs a number of threads from 1 to 1024, not '" + text + "'");
  Jobs = jobs;
  return true;
}

// The range and the default of --frame-ms are plain text here; a change to MinFrameMs or
// MaxFrameMs has to be repeated by hand.
const std::string ViewsUsage =
    "  --gif              each picture also as one animated GIF, looping\n"
    "  --sheet            each picture also as a sprite sheet (PNG) with its frames in JSON\n"
    "  --frame-ms N       a GIF or sheet frame lasts N milliseconds (10 to 655350; default 100)\n"
    "  --audio            each converted song also rendered as Ogg Vorbis audio\n"
    "  --soundfont FILE   the General MIDI sound font for --audio\n"
    "                     (default " + DefaultSoundFont + ")\n";

void CheckViewsAvailable(const TPlanOptions& Outputs) {
  if (Outputs.Audio && !SongAudioAvailable())
    throw EUsageError("--audio is not available: this lbxtool was built without libfluidsynth");
}

// hardware_concurrency may return 0 when the number is unknown; a job needs at least one thread.
unsigned EveryCore() { return std::max(1u, std::thread::hardware_concurrency()); }
