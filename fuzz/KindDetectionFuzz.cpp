#include "FuzzSupport.h"
#include "format/KindDetection.h"

// The first two bytes choose the entry index and the archive name; the rest is the entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return;
    const std::int32_t index = bytes[0] & 1;
    const char* archive = (bytes[1] & 1) ? "terrain.lbx" : "DATA.LBX";
    const std::span<const std::uint8_t> entry = bytes.subspan(2);
    DetectKindTag(entry, static_cast<std::int32_t>(entry.size()), archive, index);
  });
}
