// Record tables as a text listing.
//
// Record table entry, little-endian, no entry header:
//   0   u16      record count N
//   2   u16      record size M (at most RecordBufferSize)
//   4   N * M    the records, back to back
//
// Listing, every line ended by CR LF:
//   File contains N records each M bytes
//   Record <index>: <hex bytes joined by ","> : <bytes up to the first zero>
// The index is zero-filled to the number of digits of N; the character part
// keeps control bytes and bytes from 128 up exactly as they are.
#include <array>
#include <cstdint>
#include <memory>

#include "archive/LBXClasses.h"
#include "driver/StringUtils.h"
#include "platform/StringList.h"

namespace {

// The one record buffer; a record may be no longer than it.
constexpr std::size_t RecordBufferSize = 2000;
using TRecordBuffer = std::array<std::uint8_t, RecordBufferSize>;

std::string HexPart(const TRecordBuffer& record, std::size_t size) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) hex += ',';
    hex += Digits[record[i] >> 4];
    hex += Digits[record[i] & 0x0F];
  }
  return hex;
}

// The record's bytes up to, not including, its first zero byte.
std::string CharacterPart(const TRecordBuffer& record, std::size_t size) {
  std::size_t length = 0;
  while (length < size && record[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(record.data()), length);
}

}  // namespace

void TLBXFileContents::SaveDataAsText(const std::string& FileName) {
  std::unique_ptr<TFileStream> archive = OpenEntry();
  const std::uint16_t recordCount = archive->ReadU16();
  const std::uint16_t recordSize = archive->ReadU16();
  if (recordSize > RecordBufferSize)
    throw ELBXException("TLBXFileContents.SaveDataAsText: Buffer isn't big enough - needs to be at least " +
                        std::to_string(recordSize));

  TRecordBuffer record{};
  const int indexDigits = static_cast<int>(std::to_string(recordCount).size());
  TStringList listing;
  listing.Add("File contains " + std::to_string(recordCount) + " records each " + std::to_string(recordSize) +
              " bytes");
  for (int i = 0; i < recordCount; ++i) {
    archive->ReadBuffer(record.data(), recordSize);
    listing.Add("Record " + PadLeft(std::to_string(i), "0", indexDigits) + ": " + HexPart(record, recordSize) +
                ": " + CharacterPart(record, recordSize));
  }
  listing.SaveToFile(FileName);
}
