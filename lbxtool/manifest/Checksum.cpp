#include "manifest/Checksum.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "manifest/Manifest.h"
#include "platform/Streams.h"

namespace {

constexpr std::int64_t FilePiece = 256 * 1024;

template <class TSum>
void AddFile(const std::string& path, TSum& sum) {
  TFileStream file(path, TFileMode::OpenRead);
  // The buffer is taken uncleared and no larger than the file: clearing 256 KiB
  // for every file that pack compares cost more than checksumming it.
  std::int64_t left = file.Size();
  const std::size_t pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 1, FilePiece));
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[pieceSize]);
  for (; left > 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(pieceSize)));
    file.ReadBuffer(piece.get(), count);
    sum.Add({piece.get(), count});
    left -= static_cast<std::int64_t>(count);
  }
}

}  // namespace

std::string FileChecksum(const std::string& Path) {
  TChecksum sum;
  AddFile(Path, sum);
  return sum.Text();
}

std::uint64_t FileSum64(const std::string& Path) {
  TSum64 sum;
  AddFile(Path, sum);
  return sum.Value();
}

std::string FileChecksumOfVersion(const std::string& Path, int Version) {
  return Version >= 3 ? ChecksumText(FileSum64(Path)) : FileChecksum(Path);
}

std::uint64_t FilesSum(std::span<const std::uint64_t> Sums) {
  TSum64 sum;
  for (std::uint64_t value : Sums) {
    std::uint8_t word[8];
    for (int i = 0; i < 8; ++i, value >>= 8) word[i] = static_cast<std::uint8_t>(value);
    sum.Add(word);
  }
  return sum.Value();
}

std::size_t FilesReadBack(const TManifestEntry& Entry) {
  // The terrain sheet is not read back: only its tiles are.
  return Entry.Kind == TEntryKind::Terrain && !Entry.Files.empty() ? Entry.Files.size() - 1 : Entry.Files.size();
}

bool FilesUnchanged(const TManifest& Manifest, const TManifestEntry& Entry, const std::string& Folder) {
  const std::size_t count = FilesReadBack(Entry);
  if (Manifest.Version >= 3) {
    if (Entry.Sum.empty()) return false;
    std::vector<std::uint64_t> sums;
    sums.reserve(count);
    for (std::size_t i = 0; i < count; ++i) sums.push_back(FileSum64(Folder + Entry.Files[i].Name));
    return ChecksumText(FilesSum(sums)) == Entry.Sum;
  }
  bool unchanged = true;
  // Every file is read, as before: a missing one is refused even behind a changed one.
  for (std::size_t i = 0; i < count; ++i)
    unchanged = FileChecksum(Folder + Entry.Files[i].Name) == Entry.Files[i].Checksum && unchanged;
  return unchanged;
}
