// The terrain tile set (the first entry of the terrain archive).
//
// Terrain entry, little-endian:
//   0     192 bytes  prefix, skipped
//   192   N tile records of 384 bytes each:
//           0    u16  width, always 20
//           2    u16  height, always 18
//           4    12 bytes, ignored
//           16   360 colour codes, column by column: code of (x, y) at 16 + 18x + y
//           376  8 bytes, ignored
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr int TerrainTileWidth = 20;
constexpr int TerrainTileHeight = 18;
constexpr std::size_t TerrainPrefixSize = 192;
constexpr std::size_t TerrainTileRecordSize = 384;
constexpr std::size_t TerrainTileHeaderSize = 16;  // the colour codes follow

// Colour codes of one tile, column by column: (x, y) at TerrainTileHeight * x + y.
using TTerrainTile = std::array<std::uint8_t, TerrainTileWidth * TerrainTileHeight>;

// The number of tiles an entry of that size holds; a size that is not the
// prefix plus whole tile records raises Exception "TERRAIN.LBX expected to be an even size".
std::int32_t TerrainTileCount(std::int64_t EntrySize);
// The whole tile records that ByteCount bytes of an entry hold (fewer than its
// count where the archive ends inside the entry).
std::int32_t TerrainTilesHeld(std::size_t ByteCount);

// Tile Index of the entry's bytes. A tile whose size is not 20 x 18 raises
// Exception "All TERRAIN.LBX graphics expected to be 20x18"; missing bytes,
// "Stream read error".
TTerrainTile DecodeTerrainTile(std::span<const std::uint8_t> Bytes, std::int32_t Index);
