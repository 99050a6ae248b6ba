/*
 * Builds exact-length transfers, whole-stream reads and little-endian numbers on the virtual
 * stream calls, and implements the memory stream. ReadAll and the number readers go through
 * ReadBuffer, so a short read surfaces as EReadError. Transfers start at the current position and
 * move it on.
 */
#include "Streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::vector<std::uint8_t> TStream::ReadAll() {
  const std::int64_t size = Size();
  std::vector<std::uint8_t> bytes;
  try {
    // A size that size_t cannot hold joins the failed allocation in the handler below.
    if (size < 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EReadError("Stream read error");
  }
  const std::int64_t position = Position();
  Seek(0);
  ReadBuffer(bytes.data(), bytes.size());
  Seek(position);
  return bytes;
}

std::uint8_t TStream::ReadU8() {
  std::uint8_t value;
  ReadBuffer(&value, 1);
  return value;
}

std::uint16_t TStream::ReadU16() {
  std::uint8_t b[2];
  ReadBuffer(b, sizeof b);
  // The bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TStream::ReadU32() {
  std::uint8_t b[4];
  ReadBuffer(b, sizeof b);
  // Widening before the shift keeps a top byte of 0x80 or more out of int's sign bit.
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // A position past the end leaves 0 bytes available, not a negative count.
  std::int64_t available = std::max<std::int64_t>(0, Size() - position_);
  std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(available, static_cast<std::int64_t>(count)));
  if (n != 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  std::size_t end = static_cast<std::size_t>(position_) + count;
  // Growing fills a gap with zeros: 4 bytes held, position 6 and count 2 give 8, with bytes 4 and
  // 5 zero.
  if (end > data_.size()) data_.resize(end);
  if (count != 0) std::memcpy(data_.data() + position_, buffer, count);
  position_ = static_cast<std::int64_t>(end);
  return count;
}

void TMemoryStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(0, position); }
