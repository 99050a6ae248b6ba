// The checksums of the manifest: FNV-1a 64-bit, written as 16 lower-case
// hexadecimal digits. They tell whether a file or an entry changed; they are
// no defence against a file made to look unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
// The same of a file's content, read piece by piece.
std::string FileChecksum(const std::string& Path);
