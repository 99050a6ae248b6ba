// Coding the terrain tile set back from its tiles: the inverse of the terrain
// decoder (the layout is drawn in format/Terrain.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "format/Terrain.h"

// The bytes of a tile record that the tiles do not show: the 12 behind the
// record's width and height, then the 8 behind its colour codes.
using TTerrainTileExtras = std::array<std::uint8_t, 20>;

struct TTerrainParts {
  std::array<std::uint8_t, TerrainPrefixSize> Prefix{};
  std::vector<TTerrainTileExtras> Extras;  // one per tile
};

// What a tile set's bytes hold besides the tiles' colour codes (the bytes must
// be a whole tile set, as TerrainTileCount and DecodeTerrainTile check).
TTerrainParts DecodeTerrainParts(std::span<const std::uint8_t> Bytes);

// The entry: the prefix, then one 384-byte record per tile, 20 x 18 each.
std::vector<std::uint8_t> EncodeTerrain(const TTerrainParts& Parts, const std::vector<TTerrainTile>& Tiles);
