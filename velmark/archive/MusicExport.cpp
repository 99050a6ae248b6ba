// Music entries: the XMI behind the entry header (format/EntryHeader.h) goes to the converter
// program through scratch files in the current folder, and its MIDI result is
// moved next to the archive under the entry's name. The scratch files go by
// their exact names; files of the user's that differ only in letter case are
// never read, moved or deleted.
#include "archive/LBXClasses.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessUtils.h"

namespace {

const std::string ScratchXmi = "Temp.xmi";
// The converter names its output after the input's name up to the first ".", with ".MID".
const std::string ScratchMidi = "Temp.MID";
const std::string ConverterCommand = "SEQCONV.exe Temp.xmi";

void MoveScratchMidiTo(const std::string& scratchMidi, const std::string& target) {
  std::string error;
  if (!RenameFile(scratchMidi, target, error))
    throw Exception("Cannot move the converted music \"" + scratchMidi + "\" to \"" + target + "\". " + error);
}

// Clears the name the converter writes its result under, so a result left from an
// earlier run is never taken for this one's. The name is claimed by creating it
// first: a file this run is reading (the archive itself, under that name or a
// link) is refused with "Cannot create file" rather than deleted.
void ClearScratchMidi(const std::string& scratchMidi) {
  { TFileStream claim(scratchMidi, TFileMode::Create); }
  DeleteFile(scratchMidi);
}

// A path as one argument of a command line: in double quotes, a double quote in it escaped.
std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void TLBXFileContents::SaveXmiAsMidi(const std::string& FileName) {
  SaveBytesBehindHeader(ScratchXmi);
  ClearScratchMidi(ScratchMidi);
  RunAndWait(ConverterCommand);
  MoveScratchMidiTo(ScratchMidi, ChangeFileExt(FileName, ".mid"));
  DeleteFile(ScratchXmi);
}

// The same through a scratch folder of the caller's: the converter is told both
// names, so it runs in the current folder without leaving anything there.
void TLBXFileContents::SaveXmiAsMidi(const std::string& FileName, const std::string& ScratchFolder) {
  const std::string scratchXmi = ScratchFolder + ScratchXmi;
  const std::string scratchMidi = ScratchFolder + ScratchMidi;
  SaveBytesBehindHeader(scratchXmi);
  ClearScratchMidi(scratchMidi);
  RunAndWait("SEQCONV.exe " + Quoted(scratchXmi) + " " + Quoted(scratchMidi));
  MoveScratchMidiTo(scratchMidi, ChangeFileExt(FileName, ".mid"));
  DeleteFile(scratchXmi);
}
