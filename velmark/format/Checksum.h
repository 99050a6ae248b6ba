// FNV-1a 64-bit checksums, written as 16 lower-case hexadecimal digits. They
// tell whether a file or an entry changed; they are no defence against a file
// made to look unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Sink.h"

// A checksum built up piece by piece; the same as Checksum of the pieces joined.
class TChecksum {
 public:
  void Add(std::span<const std::uint8_t> Bytes);
  std::string Text() const;

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// FNV-1a 64-bit of the bytes.
std::string Checksum(std::span<const std::uint8_t> Bytes);

// Hands every byte on to Next and adds it to Sum on the way.
class TChecksumSink : public TSink {
 public:
  TChecksumSink(TSink& Next, TChecksum& Sum) : next_(Next), sum_(Sum) {}
  void Write(std::span<const std::uint8_t> Bytes) override {
    sum_.Add(Bytes);
    next_.Write(Bytes);
  }
  using TSink::Write;

 private:
  TSink& next_;
  TChecksum& sum_;
};
