#include "FuzzSupport.h"
#include "manifest/Manifest.h"

// Reads a manifest of either version, as pack does before anything else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) { ParseManifest(bytes, "FUZZ.LBX.json"); });
}
