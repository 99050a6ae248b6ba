#include "FuzzSupport.h"
#include "format/PngReader.h"

// Reads a PNG file as pack reads an edited frame or tile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) { DecodePng(bytes, "FUZZ_000_000.png"); });
}
