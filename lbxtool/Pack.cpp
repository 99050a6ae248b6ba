/*
 * Turns the arguments behind "pack" into one PackArchive call per manifest. The single operand is
 * either a manifest file, used as it is, or a folder that FindManifests searches. Failures leave
 * as exceptions, so ExitSuccess is the only status RunPack returns itself.
 */
#include "Pack.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "Manifest.h"
#include "PackArchive.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

const std::string PackUsage =
    "usage: lbxtool pack DIR [-o ARCHIVE] [--reencode]\n"
    "\n"
    "Builds an archive back from a folder that 'lbxtool extract' wrote, taking in\n"
    "the files that were edited. Entries whose files are unchanged come back byte\n"
    "for byte; edited ones are encoded again: picture frames (BMP or PNG, colours\n"
    "of the entry's palette only), terrain tiles, record listings (the hexadecimal\n"
    "column holds the bytes), sounds (WAV), songs kept as XMI. A MIDI file is not\n"
    "converted back; a .xmi of the song's name beside it is taken instead.\n"
    "\n"
    "  -o, --output ARCHIVE  write here (default: the archive's own name in DIR);\n"
    "                        only when DIR holds the manifest of one archive\n"
    "  --reencode            encode every entry again, even when unchanged\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written, 1 something failed, 2 usage error.\n";

// A plain file path's folder part, with its separator ("" for the current folder).
std::string FolderWithSeparator(const std::string& folder) {
  // FindManifests joins file names straight onto this text, so the separator has to be there:
  // "out" becomes "out/", while "out/" and "" stay as they are.
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  return folder + "/";
}

}  // namespace

int RunPack(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, PackUsage)) return ExitSuccess;
  std::vector<std::string> folders;
  std::string target;
  bool reencode = false;
  TArgReader reader(Args);
  while (reader.NextOption()) {
    std::string value;
    if (reader.Flag("--reencode")) {
      reencode = true;
    } else if (reader.Value("-o", "--output", value)) {
      // "--output=" gets here with an empty value. PackArchive reads an empty target as "use the
      // archive's own name", so it must not slip through as if -o had not been given.
      if (value.empty()) throw EUsageError("-o needs an archive name");
      target = value;
    } else {
      reader.Unknown();
    }
  }
  folders = reader.Operands();
  if (folders.size() != 1) throw EUsageError("pack takes one folder");

  // The overloads taking an error code answer false instead of throwing, so a path that does not
  // exist falls through to the folder message below.
  std::error_code error;
  std::vector<std::string> manifests;
  if (fs::is_regular_file(folders[0], error)) {
    manifests.push_back(folders[0]);  // a manifest named directly
  } else {
    const std::string folder = FolderWithSeparator(folders[0]);
    if (!fs::is_directory(folders[0], error)) throw Exception("Cannot find the folder " + folders[0]);
    manifests = FindManifests(folder);
    if (manifests.empty())
      throw Exception("No manifest in " + folders[0] + ": 'lbxtool extract' writes one beside each archive's files");
  }
  // With a shared target, each archive would replace the one packed before it.
  if (manifests.size() > 1 && !target.empty())
    throw EUsageError(folders[0] + " holds the manifests of " + std::to_string(manifests.size()) +
                      " archives; -o names one archive");
  // An exception ends the loop: archives already packed stay in place, later ones are not tried.
  // The notes of an archive are printed only once it is complete.
  for (const std::string& manifest : manifests)
    for (const std::string& note : PackArchive(manifest, target, reencode))
      std::fprintf(stderr, "lbxtool pack: %s\n", note.c_str());
  return ExitSuccess;
}
