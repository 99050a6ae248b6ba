/*
 * Decodes a terrain entry's tiles in order, as many as its size gives; the first refusal skips the
 * rest.
 */
#include "FuzzSupport.h"
#include "format/Terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    const std::int32_t count = TerrainTileCount(static_cast<std::int64_t>(bytes.size()));
    for (std::int32_t n = 0; n < count; ++n) DecodeTerrainTile(bytes, n);
  });
}
