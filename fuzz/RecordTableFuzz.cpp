#include "FuzzSupport.h"
#include "format/RecordTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) { ListRecordTable(bytes); });
}
