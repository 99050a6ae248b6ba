#include "format/Terrain.h"

#include <algorithm>

#include "format/ByteReader.h"
#include "platform/Exception.h"

namespace {

constexpr std::int64_t PrefixSize = 192;
constexpr std::int64_t TileRecordSize = 384;
constexpr std::size_t TileHeaderSize = 16;

}  // namespace

std::int32_t TerrainTileCount(std::int64_t EntrySize) {
  const std::int64_t tileBytes = EntrySize - PrefixSize;
  if (tileBytes < 0 || tileBytes % TileRecordSize != 0) throw Exception("TERRAIN.LBX expected to be an even size");
  return static_cast<std::int32_t>(tileBytes / TileRecordSize);
}

TTerrainTile DecodeTerrainTile(std::span<const std::uint8_t> Bytes, std::int32_t Index) {
  TByteReader reader(Bytes, static_cast<std::size_t>(PrefixSize + TileRecordSize * Index));
  std::span<const std::uint8_t> header = reader.Bytes(TileHeaderSize);
  if (U16At(header, 0) != TerrainTileWidth || U16At(header, 2) != TerrainTileHeight)
    throw Exception("All TERRAIN.LBX graphics expected to be 20x18");
  TTerrainTile tile;
  std::span<const std::uint8_t> codes = reader.Bytes(tile.size());
  reader.Skip(TileRecordSize - TileHeaderSize - tile.size());  // the whole record is there
  std::copy(codes.begin(), codes.end(), tile.begin());
  return tile;
}
