// Choosing an entry's exporter by the kind tag at the end of its output name,
// and the exporters that copy entry bytes unchanged.
#include <algorithm>

#include "archive/FileUtils.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "platform/Paths.h"

// Music entries that are kept as XMI rather than converted.
bool IsExemptMusic(const std::string& FileNamePart) {
  return FileNamePart == "MUSIC_062.xmi" || FileNamePart == "MUSIC_078.xmi";
}

namespace {

// Entries up to this size are copied straight from the archive's view when it is
// open anyway; larger ones go through the stream, piece by piece.
constexpr std::int64_t CopyFromViewLimit = 64 * 1024 * 1024;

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

bool TLBXFileContents::ReadsThroughStream() const {
  const std::string ext = ExtractFileExt(FileName);
  if (ext == ".zundata" || ext == ".voc" || ext == ".zungfx" || ext == ".zunterraingfx") return false;
  if (!LBXFile->HasView() || Size > CopyFromViewLimit) return true;
  return BytesOnward().size() < static_cast<std::size_t>(std::max<std::int32_t>(Size, 0));
}

void TLBXFileContents::SaveBytes(const std::string& FileName, std::int64_t skip, std::int64_t Count) {
  TFileStream& archive = LBXFile->Stream();
  if (LBXFile->HasView() && Count <= CopyFromViewLimit) {
    const std::span<const std::uint8_t> onward = BytesOnward();
    const std::size_t start = static_cast<std::size_t>(std::min<std::int64_t>(skip, onward.size()));
    const std::size_t length = static_cast<std::size_t>(std::max<std::int64_t>(Count, 0));
    if (onward.size() - start >= length) {
      SaveBytesToFile(FileName, onward.subspan(start, length));
      return;
    }
  }
  archive.Seek(static_cast<std::int64_t>(Offset) + skip);
  TFileStream output(FileName, TFileMode::Create);
  CopyStream(archive, output, Count);
}

void TLBXFileContents::SaveWithoutHeader(const std::string& FileName) { SaveBytes(FileName, 16, Size - 16); }
