// The checksums of lbxtool's manifests. They tell whether a file or an entry
// changed; they are no defence against a file made to look unchanged.
//
// FNV-1a 64-bit (manifest versions 1 and 2): one multiplication per byte.
//
// Sum64 (manifest version 3), eight bytes a step:
//   state = 0x27D4EB2F165667C5
//   for each whole 8-byte word w of the bytes, read little-endian byte by byte:
//     k = rotl(w * P2, 31) * P1;  state = rotl(state ^ k, 27) * P1 + P4
//   the last 1 to 7 bytes, if any, zero-padded to a word, take the same step
//   state ^= length in bytes * P2
//   the final avalanche: state ^= state >> 33; state *= 0xFF51AFD7ED558CCD;
//                        state ^= state >> 33; state *= 0xC4CEB9FE1A85EC53; state ^= state >> 33
// with P1 = 0x9E3779B185EBCA87, P2 = 0xC2B2AE3D27D4EB4F, P4 = 0x85EBCA77C2B2AE63.
// Arithmetic is modulo 2^64, so the value is the same on every platform.
// Both are written as 16 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Sink.h"

// 16 lower-case hexadecimal digits, the most significant first.
std::string ChecksumText(std::uint64_t Value);

// An FNV-1a 64-bit checksum built up piece by piece; the same as Checksum of the pieces joined.
class TChecksum {
 public:
  void Add(std::span<const std::uint8_t> Bytes);
  std::string Text() const;

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// FNV-1a 64-bit of the bytes.
std::string Checksum(std::span<const std::uint8_t> Bytes);

// A Sum64 built up piece by piece, pieces of any length; the same as Sum64 of the pieces joined.
class TSum64 {
 public:
  void Add(std::span<const std::uint8_t> Bytes);
  std::uint64_t Value() const;
  std::string Text() const { return ChecksumText(Value()); }

 private:
  std::uint64_t state_ = 0x27D4EB2F165667C5ull;
  std::uint64_t length_ = 0;
  std::uint8_t pending_[8] = {};  // the bytes of a word not yet whole
};

std::uint64_t Sum64(std::span<const std::uint8_t> Bytes);

// Hands every byte on to Next and adds it to Sum on the way.
template <class TSum>
class TSummingSink : public TSink {
 public:
  TSummingSink(TSink& Next, TSum& Sum) : next_(Next), sum_(Sum) {}
  void Write(std::span<const std::uint8_t> Bytes) override {
    sum_.Add(Bytes);
    next_.Write(Bytes);
  }
  using TSink::Write;

 private:
  TSink& next_;
  TSum& sum_;
};

using TChecksumSink = TSummingSink<TChecksum>;
