// Little helpers for building binary test data byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

using Bytes = std::vector<std::uint8_t>;

void PutU8(Bytes& out, unsigned value);
void PutU16LE(Bytes& out, unsigned value);
void PutU24LE(Bytes& out, std::uint32_t value);
void PutU32LE(Bytes& out, std::uint32_t value);
void PutU16BE(Bytes& out, unsigned value);
void PutU32BE(Bytes& out, std::uint32_t value);
void PutText(Bytes& out, std::string_view text);
void PutBytes(Bytes& out, const Bytes& more);

// Overwrites bytes already present, for patching a field after the fact.
void PokeU16LE(Bytes& data, std::size_t at, unsigned value);
void PokeU32LE(Bytes& data, std::size_t at, std::uint32_t value);

Bytes FromText(std::string_view text);
Bytes Repeat(std::uint8_t value, std::size_t count);

// Writes data to a file, replacing it; throws std::runtime_error on failure.
void WriteBytes(const std::string& path, const Bytes& data);

}  // namespace testkit
