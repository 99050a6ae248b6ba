// lbxtool xmi: one MIDI file written as XMI, the form songs take in an archive.
#include "cli/Commands.h"
#include "format/XmiEncoder.h"
#include "manifest/WholeFile.h"
#include "platform/Paths.h"

namespace {

const std::string XmiUsage =
    "usage: lbxtool xmi SONG.mid [-o SONG.xmi]\n"
    "\n"
    "Writes a MIDI file (format 0 or 1) as XMI, the form an archive holds songs in:\n"
    "seqconv converts it back to the same notes at the same times, within 1/255 s\n"
    "and half a tick of its 255 to the quarter note. Put the result beside a song's\n"
    ".mid in a folder that 'lbxtool extract' wrote, or let pack convert the edited\n"
    ".mid itself. What XMI cannot hold is refused with the event named.\n"
    "\n"
    "  -o, --output FILE  write here (default: SONG with .xmi)\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written, 1 something failed, 2 usage error.\n";

}  // namespace

// The song is read and encoded completely in memory before anything is saved, so an exception from
// either step leaves a file already at the target as it was.
int RunXmi(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, XmiUsage)) return ExitSuccess;
  std::string target;
  TArgReader reader(Args);
  while (reader.NextOption())
    if (!reader.OutputNameOption(target, "a file name")) reader.Unknown();
  const std::vector<std::string>& operands = reader.Operands();
  if (operands.size() != 1) throw EUsageError("xmi takes one MIDI file");
  const std::string& song = operands[0];
  // Without -o the result lands beside the song: music/Song.mid gives music/Song.xmi.
  if (target.empty()) target = ChangeFileExt(song, ".xmi");
  const std::vector<std::uint8_t> xmi = EncodeXmi(ReadWholeFile(song), song);
  // The string is built from the vector's range, so its length comes from the data and zero bytes
  // inside the XMI are kept; building it from a plain char pointer would cut it at the first zero.
  SaveTextReplacing(target, std::string(xmi.begin(), xmi.end()), "the XMI file");
  return ExitSuccess;
}
