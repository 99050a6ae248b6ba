// Recognising what an entry holds from a few of its bytes. Every rule whose
// test holds sets the tag, so when several hold the last one decides.
//
//   terrain   entry 0 of an archive named TERRAIN.LBX (any letter case)
//   records   u16 count at 0, u16 record size at 2, count * size + 4 == entry size
//   music     "FORM" at 16, behind the 16-byte entry header
//   sound     "Creative Voice File" 0x1A at 16, entry of 43 bytes or more
//   picture   u16 frame count at 6; the last frame offset (u32 at 18 + 4 * count)
//             equals the entry size
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Default kind tag: an entry of no recognised kind, and every entry in raw mode.
inline const std::string DefaultKindTag = ".zun";

// The kind tag the entry's bytes call for. Bytes start at the entry's first
// byte (the archive from there on); Size is the entry's size. No rule reads
// beyond the entry; bytes missing within it fail with "Stream read error".
std::string DetectKindTag(std::span<const std::uint8_t> Bytes, std::int32_t Size, const std::string& ArchiveName,
                          std::int32_t Index);
