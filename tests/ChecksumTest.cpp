// Sum64, the checksum of manifest version 3: fixed values (worked out from its
// description in format/Checksum.h, apart from this code), the same value
// however the bytes arrive, and any one changed byte noticed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/Checksum.h"

namespace {

std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(Sum64, GivesTheFixedValuesOfItsDescription) {
  std::vector<std::uint8_t> counting(256);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* sum;
  } cases[] = {
      {{}, "9353dfc8a195f3e2"},
      {{0}, "d73b0fe75d4c0c8c"},  // not the empty sum: the length counts
      {TextBytes("a"), "6deed6d33f046761"},
      {TextBytes("abcdefgh"), "3262071a856d4cba"},   // one whole word
      {TextBytes("abcdefghi"), "dccdaf07e1f8363b"},  // and one byte behind it
      {TextBytes("The quick brown fox jumps over the lazy dog"), "fd665803f3ed46ac"},
      {counting, "eba5ada40002c789"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChecksumText(Sum64(c.bytes)), c.sum) << c.bytes.size() << " bytes";
}

TEST(Sum64, IsTheSameInPiecesOfAnyLength) {
  std::vector<std::uint8_t> bytes(100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::uint64_t whole = Sum64(bytes);
  for (std::size_t piece = 1; piece <= 17; ++piece) {
    TSum64 sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      sum.Add(std::span<const std::uint8_t>(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    EXPECT_EQ(sum.Value(), whole) << "pieces of " << piece;
  }
}

TEST(Sum64, ChangesWithAnyOneByteChangedAddedOrTakenAway) {
  for (std::size_t size : {1u, 7u, 8u, 9u, 23u, 64u}) {
    std::vector<std::uint8_t> bytes(size, 0x5A);
    const std::uint64_t before = Sum64(bytes);
    for (std::size_t at = 0; at < size; ++at)
      for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= flip;
        EXPECT_NE(Sum64(changed), before) << size << " bytes, byte " << at << " ^ " << int{flip};
      }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(Sum64(longer), before) << size << " bytes and a zero";
    EXPECT_NE(Sum64(std::span<const std::uint8_t>(bytes).first(size - 1)), before) << size << " bytes less one";
  }
}
