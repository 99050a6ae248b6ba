#include "FuzzSupport.h"
#include "format/RecordTable.h"

namespace {

// A table of records of no bytes lists one line per record however short it
// is: four bytes give 65535 lines, the same line over and over. Listing them
// taught the fuzzer nothing after the first few hundred and held it to about
// a thousand runs a second; the full count is a unit test and a corpus file.
constexpr std::uint16_t FuzzedRecordsOfNoBytes = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= RecordTableHeaderSize) {
      const TRecordTableHeader header = DecodeRecordTableHeader(bytes);
      if (header.RecordSize == 0 && header.RecordCount > FuzzedRecordsOfNoBytes) return;
    }
    ListRecordTable(bytes);
  });
}
