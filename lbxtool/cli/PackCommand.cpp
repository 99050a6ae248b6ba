// lbxtool pack: an archive built back from a folder that extract wrote, taking
// in the files a person edited.
#include <cstdio>
#include <filesystem>

#include "cli/Commands.h"
#include "cli/OutputFolders.h"
#include "pack/PackArchive.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

const std::string PackUsage =
    "usage: lbxtool pack DIR [-o ARCHIVE] [--reencode]\n"
    "\n"
    "Builds an archive back from a folder that 'lbxtool extract' wrote, taking in\n"
    "the files that were edited. Entries whose files are unchanged come back byte\n"
    "for byte; edited ones are encoded again: picture frames (BMP or PNG, colours\n"
    "of the entry's palette only), terrain tiles, record listings (the hexadecimal\n"
    "column holds the bytes), sounds (WAV), songs kept as XMI, songs from their\n"
    "MIDI file written as XMI; a .xmi of the song's name beside it goes first.\n"
    "\n"
    "  -o, --output ARCHIVE  write here (default: the archive's own name in DIR);\n"
    "                        only when DIR holds the manifest of one archive\n"
    "  --reencode            encode every entry again, even when unchanged\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written, 1 something failed, 2 usage error.\n";

// The manifests the operand names: the file itself when it is one, else every
// manifest in the folder.
std::vector<std::string> ManifestsToPack(const std::string& operand) {
  // With an error_code these tests return false for a path that is missing or can't be examined,
  // instead of throwing, so both cases reach the message below.
  std::error_code error;
  if (fs::is_regular_file(operand, error)) return {operand};
  if (!fs::is_directory(operand, error)) throw Exception("Cannot find the folder " + operand);
  std::vector<std::string> manifests = FindManifests(FolderWithSeparator(operand));
  // An empty list would let RunPack's loop run zero times and return success with nothing packed.
  if (manifests.empty())
    throw Exception("No manifest in " + operand + ": 'lbxtool extract' writes one beside each archive's files");
  return manifests;
}

}  // namespace

// Options, the operand count and the use of -o are all checked before the first PackArchive call.
// An exception from one archive leaves the loop, so the manifests after it are not packed.
int RunPack(const std::vector<std::string>& Args) {
  // Answered before the operands are counted, so --help works without a folder.
  if (AnswerHelpOrVersion(Args, PackUsage)) return ExitSuccess;
  std::string target;
  bool reencode = false;
  TArgReader reader(Args);
  while (reader.NextOption()) {
    if (reader.Flag("--reencode"))
      reencode = true;
    else if (!reader.OutputNameOption(target, "an archive name"))
      reader.Unknown();
  }
  const std::vector<std::string>& operands = reader.Operands();
  if (operands.size() != 1) throw EUsageError("pack takes one folder");
  const std::vector<std::string> manifests = ManifestsToPack(operands[0]);
  // The same target goes to every PackArchive call, so two or more manifests would all be sent to
  // one name. An empty target means no name was given, and then any number of manifests is fine.
  if (manifests.size() > 1 && !target.empty())
    throw EUsageError(operands[0] + " holds the manifests of " + std::to_string(manifests.size()) +
                      " archives; -o names one archive");
  // Each archive's notes are printed once its call has returned and before the next archive
  // starts. They go to standard error and leave the exit status at success.
  for (const std::string& manifest : manifests)
    for (const std::string& note : PackArchive(manifest, target, reencode))
      std::fprintf(stderr, "lbxtool pack: %s\n", note.c_str());
  return ExitSuccess;
}
