#include "manifest/Checksum.h"

#include <algorithm>
#include <vector>

#include "platform/Streams.h"

namespace {

constexpr std::uint64_t FnvPrime = 0x100000001b3ull;
constexpr std::size_t FilePiece = 256 * 1024;

}  // namespace

void TChecksum::Add(std::span<const std::uint8_t> Bytes) {
  std::uint64_t hash = hash_;
  for (const std::uint8_t b : Bytes) {
    hash ^= b;
    hash *= FnvPrime;
  }
  hash_ = hash;
}

std::string TChecksum::Text() const {
  static const char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  std::uint64_t hash = hash_;
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = Digits[hash & 15];
  return text;
}

std::string Checksum(std::span<const std::uint8_t> Bytes) {
  TChecksum sum;
  sum.Add(Bytes);
  return sum.Text();
}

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
