// The entry header in front of sounds and songs: 16 bytes that no reader
// interprets, kept as they are, then the VOC or XMI data.
//
//   0    16 bytes  entry header (not read)
//   16   ...       "Creative Voice File" 0x1A (a sound) or "FORM" (a song)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t EntryHeaderSize = 16;
using TEntryHeader = std::array<std::uint8_t, EntryHeaderSize>;

// What follows the entry header in Bytes (nothing when the bytes end before it).
inline std::span<const std::uint8_t> BehindEntryHeader(std::span<const std::uint8_t> Bytes) {
  return Bytes.subspan(std::min(EntryHeaderSize, Bytes.size()));
}
