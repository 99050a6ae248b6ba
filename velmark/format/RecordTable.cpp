#include "format/RecordTable.h"

#include <cstring>

#include "format/ByteReader.h"
#include "format/ELBXException.h"
#include "format/StringUtils.h"

namespace {

// The listing is written through a cursor into text sized for its longest
// form: a table of records of no bytes lists up to 65535 lines however short
// it is, and a string appended to piece by piece made that the slow part.
void Put(char*& out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  out += length;
}

// The index with leading zeros to Digits digits.
void PutPadded(char*& out, unsigned index, int digits) {
  for (int at = digits - 1; at >= 0; --at, index /= 10) out[at] = static_cast<char>('0' + index % 10);
  out += digits;
}

void PutHex(char*& out, std::span<const std::uint8_t> record) {
  static const char Digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) *out++ = ',';
    *out++ = Digits[record[i] >> 4];
    *out++ = Digits[record[i] & 0x0F];
  }
}

// The record's bytes up to, not including, its first zero byte.
void PutCharacters(char*& out, std::span<const std::uint8_t> record) {
  std::size_t length = 0;
  while (length < record.size() && record[length] != 0) ++length;
  if (length > 0) Put(out, reinterpret_cast<const char*>(record.data()), length);
}

}  // namespace

TRecordTableHeader DecodeRecordTableHeader(std::span<const std::uint8_t> Bytes) {
  TByteReader reader(Bytes);
  TRecordTableHeader header;
  header.RecordCount = reader.U16();
  header.RecordSize = reader.U16();
  return header;
}

std::string ListRecordTable(std::span<const std::uint8_t> Bytes) {
  const TRecordTableHeader header = DecodeRecordTableHeader(Bytes);
  if (header.RecordSize > MaxRecordSize)
    throw ELBXException("TLBXFileContents.SaveDataAsText: Buffer isn't big enough - needs to be at least " +
                        std::to_string(header.RecordSize));
  TByteReader reader(Bytes, RecordTableHeaderSize);
  reader.Bytes(static_cast<std::size_t>(header.RecordCount) * header.RecordSize);  // every record is there
  reader.Seek(RecordTableHeaderSize);

  const int indexDigits = static_cast<int>(std::to_string(header.RecordCount).size());
  std::string text = "File contains " + std::to_string(header.RecordCount) + " records each " +
                     std::to_string(header.RecordSize) + " bytes\r\n";
  // Each line at most: "Record ", the index, ": ", 3 characters a byte, ": ", a byte each, CR LF.
  const std::size_t heading = text.size();
  text.resize(heading + static_cast<std::size_t>(header.RecordCount) *
                            (13 + indexDigits + 4 * static_cast<std::size_t>(header.RecordSize)));
  char* const start = text.data() + heading;
  char* out = start;
  for (int i = 0; i < header.RecordCount; ++i) {
    std::span<const std::uint8_t> record = reader.Bytes(header.RecordSize);
    Put(out, "Record ", 7);
    PutPadded(out, static_cast<unsigned>(i), indexDigits);
    Put(out, ": ", 2);
    PutHex(out, record);
    Put(out, ": ", 2);
    PutCharacters(out, record);
    Put(out, "\r\n", 2);
  }
  text.resize(heading + static_cast<std::size_t>(out - start));
  return text;
}
