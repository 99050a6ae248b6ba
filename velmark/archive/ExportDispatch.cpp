// Handing an entry to the exporter its kind calls for (the kind and the files
// come from the entry model, EntryPlan.h), and the exporters that copy entry
// bytes unchanged.
#include <algorithm>

#include "archive/FileUtils.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Bmp.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

// Entries up to this size are copied straight from the archive's view when it is
// open anyway; larger ones go through the stream, piece by piece.
constexpr std::int64_t CopyFromViewLimit = 64 * 1024 * 1024;

}  // namespace

void TLBXFileContents::SaveToFile(const std::string& FileName) { Export(PlanOutputs(*this), ExtractFilePath(FileName)); }

void TLBXFileContents::Export(const TOutputPlan& Plan, const std::string& Folder) {
  switch (Plan.Kind) {
    case TEntryKind::Empty:
      return;
    case TEntryKind::Data:
      return SaveBytesAsIs(Plan, Folder);
    case TEntryKind::Table:
      return SaveDataAsText(Plan, Folder);
    case TEntryKind::Sound:
      return SaveVocAsWav(Plan, Folder);
    case TEntryKind::Picture:
      if (Plan.Options.Images != TFileFormat::Bmp) throw Exception("Pictures are written as BMP files only here");
      return SaveGraphicsAsBitmaps(Plan, Folder);
    case TEntryKind::Terrain:
      if (Plan.Options.Images != TFileFormat::Bmp) throw Exception("Terrain is written as BMP files only here");
      return SaveTerrainAsImages(Plan, Folder, WriteBmp);
    case TEntryKind::SongKeptAsXmi:
      return SaveWithoutHeader(Plan, Folder);
    case TEntryKind::Song:
      return SaveXmiAsMidi(Folder + Plan.Files.at(0).Name);
  }
}

bool TLBXFileContents::ReadsThroughStream() const {
  switch (EntryKindOf(*this)) {
    case TEntryKind::Table:
    case TEntryKind::Sound:
    case TEntryKind::Picture:
    case TEntryKind::Terrain:
      return false;
    default:
      break;
  }
  if (!LBXFile->HasView() || Size > CopyFromViewLimit) return true;
  return BytesOnward().size() < static_cast<std::size_t>(std::max<std::int32_t>(Size, 0));
}

void TLBXFileContents::SaveBytesAsIs(const TOutputPlan& Plan, const std::string& Folder) {
  SaveBytes(Folder + Plan.Files.at(0).Name, 0, Size);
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

void TLBXFileContents::SaveWithoutHeader(const TOutputPlan& Plan, const std::string& Folder) {
  SaveBytes(Folder + Plan.Files.at(0).Name, 16, Size - 16);
}
