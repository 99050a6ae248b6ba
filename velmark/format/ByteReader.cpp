/*
 * Implements the checked little-endian reads. Each one calls Require before it touches the data or
 * moves the position, so a failed single read leaves the position where it was; U32 is two such
 * reads.
 */
#include "format/ByteReader.h"

#include "platform/Streams.h"

// Comparing with what remains, instead of adding Count to the position, cannot overflow for a huge
// Count.
void TByteReader::Require(std::size_t Count) const {
  if (Count > Remaining()) throw EReadError("Stream read error");
}

void TByteReader::Skip(std::size_t Count) {
  Require(Count);
  position_ += Count;
}

std::uint8_t TByteReader::U8() {
  Require(1);
  return data_[position_++];
}

std::uint16_t TByteReader::U16() {
  Require(2);
  const std::uint16_t value = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
  position_ += 2;
  return value;
}

std::uint32_t TByteReader::U24() {
  Require(3);
  const std::uint32_t value = static_cast<std::uint32_t>(data_[position_]) |
                              (static_cast<std::uint32_t>(data_[position_ + 1]) << 8) |
                              (static_cast<std::uint32_t>(data_[position_ + 2]) << 16);
  position_ += 3;
  return value;
}

std::uint32_t TByteReader::U32() {
  // The low half is read in its own statement because the operands of | have no fixed order. With
  // 2 or 3 bytes left, the position has moved by 2 when the second half throws.
  const std::uint32_t low = U16();
  return low | (static_cast<std::uint32_t>(U16()) << 16);
}

std::span<const std::uint8_t> TByteReader::Bytes(std::size_t Count) {
  Require(Count);
  // A view into the caller's data, valid only as long as that data is.
  std::span<const std::uint8_t> bytes = data_.subspan(position_, Count);
  position_ += Count;
  return bytes;
}

std::uint16_t U16At(std::span<const std::uint8_t> Data, std::size_t Offset) {
  return TByteReader(Data, Offset).U16();
}

std::uint32_t U32At(std::span<const std::uint8_t> Data, std::size_t Offset) {
  return TByteReader(Data, Offset).U32();
}
