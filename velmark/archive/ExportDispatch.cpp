// Choosing an entry's exporter by the kind tag at the end of its output name,
// and the exporters that copy entry bytes unchanged.
#include "FileUtils.h"
#include "LBXClasses.h"
#include "platform/Paths.h"

namespace {

// Music entries that are kept as XMI rather than converted.
bool IsExemptMusic(const std::string& fileNamePart) {
  return fileNamePart == "MUSIC_062.xmi" || fileNamePart == "MUSIC_078.xmi";
}

}  // namespace

void TLBXFileContents::SaveToFile(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  if (ext == ".zundata") {
    SaveDataAsText(FileName);
  } else if (ext == ".voc") {
    SaveVocAsWav(FileName);
  } else if (ext == ".zungfx") {
    SaveGraphicsAsBitmaps(FileName);
  } else if (ext == ".zunterraingfx") {
    SaveTerrainAsBitmaps(FileName);
  } else if (IsExemptMusic(ExtractFileName(FileName))) {
    SaveWithoutHeader(FileName);
  } else if (ext == ".xmi") {
    SaveXmiAsMidi(FileName);
  } else {
    SaveBytes(FileName, 0, Size);
  }
}

std::unique_ptr<TFileStream> TLBXFileContents::OpenEntry(std::int64_t skip) const {
  auto archive = std::make_unique<TFileStream>(LBXFile->FileName, TFileMode::OpenRead);
  archive->Seek(static_cast<std::int64_t>(Offset) + skip);
  return archive;
}

void TLBXFileContents::SaveBytes(const std::string& FileName, std::int64_t skip, std::int64_t Count) {
  std::unique_ptr<TFileStream> archive = OpenEntry(skip);
  TFileStream output(FileName, TFileMode::Create);
  CopyStream(*archive, output, Count);
}

void TLBXFileContents::SaveWithoutHeader(const std::string& FileName) { SaveBytes(FileName, 16, Size - 16); }
