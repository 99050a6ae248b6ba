#include "TerrainWriter.h"

namespace testkit {

namespace {

// Filler for the bytes a reader must skip: a reader that takes them for
// colour codes shows it at once.
constexpr std::uint8_t kSkippedByte = 0xCC;
constexpr std::size_t kTileHeaderFiller = 12;
constexpr std::size_t kTileTrailer = 8;

}  // namespace

TerrainTile SolidTile(std::uint8_t code) {
  TerrainTile tile;
  tile.codes.fill(code);
  return tile;
}

Bytes MakeTileRecord(const TerrainTile& tile) {
  Bytes record;
  PutU16LE(record, tile.width);
  PutU16LE(record, tile.height);
  PutBytes(record, Repeat(kSkippedByte, kTileHeaderFiller));
  for (unsigned x = 0; x < kTileWidth; ++x)
    for (unsigned y = 0; y < kTileHeight; ++y) PutU8(record, tile.At(x, y));
  PutBytes(record, Repeat(kSkippedByte, kTileTrailer));
  return record;
}

Bytes MakeTerrainEntry(const std::vector<TerrainTile>& tiles) {
  Bytes entry = Repeat(0, kTerrainPrefixSize);
  entry.reserve(kTerrainPrefixSize + tiles.size() * kTileRecordSize);
  for (const TerrainTile& tile : tiles) PutBytes(entry, MakeTileRecord(tile));
  return entry;
}

}  // namespace testkit
