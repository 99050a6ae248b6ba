#include "FuzzSupport.h"
#include "format/RecordTableParser.h"

// Parses a record listing as pack reads an edited table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    ParseRecordListing(std::string(bytes.begin(), bytes.end()), "FUZZ_000.zundata");
  });
}
