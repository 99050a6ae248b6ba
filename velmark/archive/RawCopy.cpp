// The raw copy: entry bytes written unchanged, whole or behind the entry header,
// from the archive's view when it is open anyway, else through its stream.
#include <algorithm>

#include "archive/FileUtils.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/EntryHeader.h"

namespace {

// Entries up to this size are copied straight from the archive's view when it is
// open anyway; larger ones go through the stream, piece by piece.
constexpr std::int64_t CopyFromViewLimit = 64 * 1024 * 1024;

}  // namespace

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

void TLBXFileContents::SaveWithoutHeader(const TOutputPlan& Plan, const std::string& Folder) {
  SaveBytesBehindHeader(Folder + Plan.Files.at(0).Name);
}

void TLBXFileContents::SaveBytesBehindHeader(const std::string& FileName) {
  constexpr auto header = static_cast<std::int64_t>(EntryHeaderSize);
  SaveBytes(FileName, header, static_cast<std::int64_t>(Size) - header);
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
