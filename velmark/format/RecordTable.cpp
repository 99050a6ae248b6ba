#include "format/RecordTable.h"

#include "format/ByteReader.h"
#include "format/ELBXException.h"
#include "format/StringUtils.h"

namespace {

void AppendHex(std::string& text, std::span<const std::uint8_t> record) {
  static const char Digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) text += ',';
    text += Digits[record[i] >> 4];
    text += Digits[record[i] & 0x0F];
  }
}

// The record's bytes up to, not including, its first zero byte.
void AppendCharacters(std::string& text, std::span<const std::uint8_t> record) {
  std::size_t length = 0;
  while (length < record.size() && record[length] != 0) ++length;
  text.append(reinterpret_cast<const char*>(record.data()), length);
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
  text.reserve(text.size() + static_cast<std::size_t>(header.RecordCount) *
                                 (13 + indexDigits + 4 * static_cast<std::size_t>(header.RecordSize)));
  for (int i = 0; i < header.RecordCount; ++i) {
    std::span<const std::uint8_t> record = reader.Bytes(header.RecordSize);
    text += "Record ";
    text += PadLeft(std::to_string(i), "0", indexDigits);
    text += ": ";
    AppendHex(text, record);
    text += ": ";
    AppendCharacters(text, record);
    text += "\r\n";
  }
  return text;
}
