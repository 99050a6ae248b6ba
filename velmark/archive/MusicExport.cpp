// Music entries: the XMI behind the 16-byte entry header goes to the converter
// program through scratch files in the current folder, and its MIDI result is
// moved next to the archive under the entry's name.
#include "FileUtils.h"
#include "LBXClasses.h"
#include "driver/ProcessUtils.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace {

const std::string ScratchXmi = "Temp.xmi";
const std::string ScratchMidi = "Temp.mid";  // the converter may spell it in any letter case
const std::string ConverterCommand = "SEQCONV.exe Temp.xmi";

// Removes stale scratch results, so the one found after the run is the converter's own.
void RemoveScratchMidi() {
  for (const std::string& stale : FindFilesNoCase("", ScratchMidi)) DeleteFile(stale);
}

void MoveScratchMidiTo(const std::string& target) {
  const std::vector<std::string> produced = FindFilesNoCase("", ScratchMidi);
  std::string error = "No such file or directory";
  if (produced.empty() || !RenameFile(produced.front(), target, error))
    throw Exception("Cannot move the converted music \"" + ScratchMidi + "\" to \"" + target + "\". " + error);
}

}  // namespace

void TLBXFileContents::SaveXmiAsMidi(const std::string& FileName) {
  std::unique_ptr<TFileStream> archive = OpenEntry(16);
  {
    TFileStream scratch(ScratchXmi, TFileMode::Create);
    CopyStream(*archive, scratch, static_cast<std::int64_t>(Size) - 16);
  }
  RemoveScratchMidi();
  RunAndWait(ConverterCommand);
  MoveScratchMidiTo(ChangeFileExt(FileName, ".mid"));
  DeleteFile(ScratchXmi);
}
