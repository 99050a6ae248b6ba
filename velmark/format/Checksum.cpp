/*
 * Computes two 64-bit checksums over data that may arrive in pieces, and writes them as
 * hexadecimal text. TChecksum mixes in single bytes and needs no buffer. TSum64 mixes whole words,
 * so it carries a partial word from one Add to the next, and Value finishes on a copy of the
 * state. The one-shot functions run the same classes over a single piece.
 */
#include "format/Checksum.h"

#include <algorithm>

namespace {

constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ull;

// n must be 1 to 63, since a shift by 64 is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// Read byte by byte: the same word on any platform (compilers make it one load where they can).
inline std::uint64_t LittleEndianWord(const std::uint8_t* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 | std::uint64_t{p[3]} << 24 |
         std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 | std::uint64_t{p[6]} << 48 | std::uint64_t{p[7]} << 56;
}

inline std::uint64_t Step(std::uint64_t state, std::uint64_t word) {
  const std::uint64_t k = RotateLeft(word * P2, 31) * P1;
  return RotateLeft(state ^ k, 27) * P1 + P4;
}

}  // namespace

std::string ChecksumText(std::uint64_t Value) {
  static const char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, Value >>= 4) text[static_cast<std::size_t>(i)] = Digits[Value & 15];
  return text;
}

void TChecksum::Add(std::span<const std::uint8_t> Bytes) {
  std::uint64_t hash = hash_;
  for (const std::uint8_t b : Bytes) {
    hash ^= b;
    hash *= FnvPrime;
  }
  hash_ = hash;
}

std::string TChecksum::Text() const { return ChecksumText(hash_); }

std::string Checksum(std::span<const std::uint8_t> Bytes) {
  TChecksum sum;
  sum.Add(Bytes);
  return sum.Text();
}

void TSum64::Add(std::span<const std::uint8_t> Bytes) {
  const std::uint8_t* p = Bytes.data();
  std::size_t left = Bytes.size();
  // The bytes waiting in pending_ are counted by length_ % 8 alone, so length_ and pending_ must
  // change together. After pieces of 5 and 6 bytes, 3 of the second complete a word, 3 wait, and
  // 11 % 8 is 3.
  std::size_t have = static_cast<std::size_t>(length_ % 8);
  length_ += left;
  std::uint64_t state = state_;
  if (have > 0) {
    const std::size_t take = std::min<std::size_t>(8 - have, left);
    std::copy_n(p, take, pending_ + have);
    p += take;
    left -= take;
    // Still no whole word: the bytes are stored and counted, and the state has not changed.
    if (have + take < 8) return;
    state = Step(state, LittleEndianWord(pending_));
  }
  for (; left >= 8; p += 8, left -= 8) state = Step(state, LittleEndianWord(p));
  std::copy_n(p, left, pending_);
  state_ = state;
}

std::uint64_t TSum64::Value() const {
  std::uint64_t state = state_;
  const std::size_t have = static_cast<std::size_t>(length_ % 8);
  if (have > 0) {
    // Padding a copy leaves pending_ and state_ alone, so more bytes can be added after Value.
    std::uint8_t last[8] = {};
    std::copy_n(pending_, have, last);
    state = Step(state, LittleEndianWord(last));
  }
  // The length tells apart inputs that pad to the same word, such as one byte 1 and the bytes 1,
  // 0.
  state ^= length_ * P2;
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDull;
  state ^= state >> 33;
  state *= 0xC4CEB9FE1A85EC53ull;
  state ^= state >> 33;
  return state;
}

std::uint64_t Sum64(std::span<const std::uint8_t> Bytes) {
  TSum64 sum;
  sum.Add(Bytes);
  return sum.Value();
}
