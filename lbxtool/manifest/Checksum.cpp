#include "manifest/Checksum.h"

#include <algorithm>
#include <memory>

#include "platform/Streams.h"

namespace {

constexpr std::int64_t FilePiece = 256 * 1024;

}  // namespace

std::string FileChecksum(const std::string& Path) {
  TFileStream file(Path, TFileMode::OpenRead);
  // The buffer is taken uncleared and no larger than the file: clearing 256 KiB
  // for every file that pack compares cost more than checksumming it.
  std::int64_t left = file.Size();
  const std::size_t pieceSize = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 1, FilePiece));
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[pieceSize]);
  TChecksum sum;
  for (; left > 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(pieceSize)));
    file.ReadBuffer(piece.get(), count);
    sum.Add({piece.get(), count});
    left -= static_cast<std::int64_t>(count);
  }
  return sum.Text();
}
