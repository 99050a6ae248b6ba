#include "format/Checksum.h"

namespace {

constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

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
