// The one reader of little-endian numbers under every decoder: a position over
// a span of bytes that never reads past the span's end. A read that would run
// past it fails with the stream's read error, "Stream read error", as a short
// read of a file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class TByteReader {
 public:
  explicit TByteReader(std::span<const std::uint8_t> Data, std::size_t Position = 0)
      : data_(Data), position_(Position) {}

  std::size_t Position() const { return position_; }
  std::size_t Size() const { return data_.size(); }
  // Bytes left behind the position (0 when the position is past the end).
  std::size_t Remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }
  // Any position may be set; reading there fails when it lies past the end.
  void Seek(std::size_t Position) { position_ = Position; }
  void Skip(std::size_t Count);

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U24();
  std::uint32_t U32();
  // The next Count bytes, in place.
  std::span<const std::uint8_t> Bytes(std::size_t Count);

 private:
  // Fails unless Count bytes lie behind the position.
  void Require(std::size_t Count) const;

  std::span<const std::uint8_t> data_;
  std::size_t position_;
};

// Numbers at a fixed offset of a span, read the same checked way.
std::uint16_t U16At(std::span<const std::uint8_t> Data, std::size_t Offset);
std::uint32_t U32At(std::span<const std::uint8_t> Data, std::size_t Offset);
