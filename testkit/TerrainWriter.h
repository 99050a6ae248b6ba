// Builds terrain tile sets: the first entry of the terrain archive.
//
//   offset 0     192 bytes  prefix (written as zeros)
//   offset 192   tile records of 384 bytes each, one after another:
//                  0    u16  width (20)
//                  2    u16  height (18)
//                  4    12 bytes, not interpreted (written as 0xCC)
//                  16   360 colour codes, column by column: code of (x, y) at 16 + 18x + y
//                  376  8 bytes, not interpreted (written as 0xCC)
#pragma once

#include <array>

#include "Bytes.h"

namespace testkit {

constexpr unsigned kTerrainPrefixSize = 192;
constexpr unsigned kTileRecordSize = 384;
constexpr unsigned kTileWidth = 20;
constexpr unsigned kTileHeight = 18;

// One tile: its colour codes and the size its header claims, which may be
// set to anything other than 20 x 18 to make a broken record.
struct TerrainTile {
  unsigned width = kTileWidth;
  unsigned height = kTileHeight;
  std::array<std::uint8_t, kTileWidth * kTileHeight> codes{};  // row by row from the top

  std::uint8_t& At(unsigned x, unsigned y) { return codes[y * kTileWidth + x]; }
  std::uint8_t At(unsigned x, unsigned y) const { return codes[y * kTileWidth + x]; }
};

// A tile painted in one colour code.
TerrainTile SolidTile(std::uint8_t code);

// The 384-byte record of one tile.
Bytes MakeTileRecord(const TerrainTile& tile);

// A whole terrain entry: the prefix followed by one record per tile.
Bytes MakeTerrainEntry(const std::vector<TerrainTile>& tiles);

}  // namespace testkit
