#include "manifest/Checksum.h"

#include <algorithm>
#include <vector>

#include "platform/Streams.h"

namespace {

constexpr std::size_t FilePiece = 256 * 1024;

}  // namespace

std::string FileChecksum(const std::string& Path) {
  TFileStream file(Path, TFileMode::OpenRead);
  std::vector<std::uint8_t> piece(FilePiece);
  TChecksum sum;
  for (std::int64_t left = file.Size(); left > 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
    file.ReadBuffer(piece.data(), count);
    sum.Add({piece.data(), count});
    left -= static_cast<std::int64_t>(count);
  }
  return sum.Text();
}
