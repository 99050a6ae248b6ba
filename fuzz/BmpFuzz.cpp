#include "FuzzSupport.h"
#include "format/BmpReader.h"

// Reads a BMP file as pack reads an edited frame or tile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) { DecodeBmp(bytes, "FUZZ_000_000.bmp"); });
}
