/*
 * Splits a terrain entry into the bytes its tiles do not show, and joins such bytes with tiles
 * into an entry again. Both directions walk the records in tile order, so Extras[n] must belong to
 * tile n.
 */
#include "format/TerrainEncoder.h"

#include <algorithm>

#include "format/ByteReader.h"
#include "format/Sink.h"
#include "platform/Exception.h"

namespace {

// 16 + 360 = 376, which leaves 8 trailing bytes in a 384-byte record.
constexpr std::size_t TrailerAt = TerrainTileHeaderSize + TerrainTileWidth * TerrainTileHeight;

}  // namespace

TTerrainParts DecodeTerrainParts(std::span<const std::uint8_t> Bytes) {
  TTerrainParts parts;
  // Raises on a size that is not the prefix plus whole records, so the reads below come out even.
  const std::int32_t count = TerrainTileCount(static_cast<std::int64_t>(Bytes.size()));
  TByteReader reader(Bytes);
  std::span<const std::uint8_t> prefix = reader.Bytes(TerrainPrefixSize);
  std::copy(prefix.begin(), prefix.end(), parts.Prefix.begin());
  parts.Extras.resize(static_cast<std::size_t>(count));
  for (std::int32_t n = 0; n < count; ++n) {
    std::span<const std::uint8_t> record = reader.Bytes(TerrainTileRecordSize);
    TTerrainTileExtras& extras = parts.Extras[static_cast<std::size_t>(n)];
    // Bytes 4 to 15 go to extras 0 to 11, and bytes 376 to 383 to extras 12 to 19. The width and
    // height are not kept, since encoding writes them anew.
    std::copy(record.begin() + 4, record.begin() + TerrainTileHeaderSize, extras.begin());
    std::copy(record.begin() + TrailerAt, record.end(), extras.begin() + 12);
  }
  return parts;
}

std::vector<std::uint8_t> EncodeTerrain(const TTerrainParts& Parts, const std::vector<TTerrainTile>& Tiles) {
  // The loop below indexes both vectors with n.
  if (Parts.Extras.size() != Tiles.size())
    throw Exception("The tile set has " + std::to_string(Parts.Extras.size()) + " tile records but " +
                    std::to_string(Tiles.size()) + " tiles were given");
  std::vector<std::uint8_t> entry(Parts.Prefix.begin(), Parts.Prefix.end());
  entry.reserve(TerrainPrefixSize + TerrainTileRecordSize * Tiles.size());
  for (std::size_t n = 0; n < Tiles.size(); ++n) {
    TByteWriter size;
    size.U16(TerrainTileWidth);
    size.U16(TerrainTileHeight);
    entry.insert(entry.end(), size.Bytes().begin(), size.Bytes().end());
    entry.insert(entry.end(), Parts.Extras[n].begin(), Parts.Extras[n].begin() + 12);
    entry.insert(entry.end(), Tiles[n].begin(), Tiles[n].end());
    entry.insert(entry.end(), Parts.Extras[n].begin() + 12, Parts.Extras[n].end());
  }
  return entry;
}
