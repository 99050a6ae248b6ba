/*
 * Counts the tile records in a terrain entry and decodes single tiles from it. One count demands
 * an exact entry size, the other accepts a cut-off entry and leaves out a partial record.
 */
#include "format/Terrain.h"

#include <algorithm>

#include "format/ByteReader.h"
#include "platform/Exception.h"

namespace {

constexpr std::int64_t PrefixBytes = TerrainPrefixSize;
constexpr std::int64_t RecordBytes = TerrainTileRecordSize;

}  // namespace

std::int32_t TerrainTileCount(std::int64_t EntrySize) {
  const std::int64_t tileBytes = EntrySize - PrefixBytes;
  // An entry of 960 bytes holds (960 - 192) / 384 = 2 tiles. The sign is tested because a multiple
  // of 384 below zero would pass the remainder test.
  if (tileBytes < 0 || tileBytes % RecordBytes != 0) throw Exception("TERRAIN.LBX expected to be an even size");
  return static_cast<std::int32_t>(tileBytes / RecordBytes);
}

std::int32_t TerrainTilesHeld(std::size_t ByteCount) {
  // Without this the unsigned subtraction below would wrap.
  if (ByteCount < static_cast<std::size_t>(PrefixBytes)) return 0;
  const std::size_t records = (ByteCount - static_cast<std::size_t>(PrefixBytes)) / static_cast<std::size_t>(RecordBytes);
  return static_cast<std::int32_t>(std::min<std::size_t>(records, INT32_MAX));
}

TTerrainTile DecodeTerrainTile(std::span<const std::uint8_t> Bytes, std::int32_t Index) {
  // Tile 1 starts at 192 + 384 = 576.
  TByteReader reader(Bytes, static_cast<std::size_t>(PrefixBytes + RecordBytes * Index));
  std::span<const std::uint8_t> header = reader.Bytes(TerrainTileHeaderSize);
  if (U16At(header, 0) != TerrainTileWidth || U16At(header, 2) != TerrainTileHeight)
    throw Exception("All TERRAIN.LBX graphics expected to be 20x18");
  TTerrainTile tile;
  std::span<const std::uint8_t> codes = reader.Bytes(tile.size());
  reader.Skip(TerrainTileRecordSize - TerrainTileHeaderSize - tile.size());  // the whole record is there
  std::copy(codes.begin(), codes.end(), tile.begin());
  return tile;
}
