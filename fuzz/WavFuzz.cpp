#include "FuzzSupport.h"
#include "format/VocEncoder.h"

// Reads a WAV file as pack reads an edited sound block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) { DecodeWav(bytes, "FUZZ_000_000.wav"); });
}
