/*
 * Builds binary data by appending to the end of a byte vector, overwrites bytes already in it, or
 * saves it to a file. The wider integer writers all go through PutU8, which keeps the low eight
 * bits of what it is given.
 */
#include "Bytes.h"

#include <fstream>
#include <stdexcept>

namespace testkit {

void PutU8(Bytes& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); }

void PutU16LE(Bytes& out, unsigned value) {
  PutU8(out, value & 0xFF);
  PutU8(out, (value >> 8) & 0xFF);
}

// The top byte of the value is dropped: 0x12345678 is stored as 78 56 34.
void PutU24LE(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 24; shift += 8) PutU8(out, (value >> shift) & 0xFF);
}

void PutU32LE(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) PutU8(out, (value >> shift) & 0xFF);
}

void PutU16BE(Bytes& out, unsigned value) {
  PutU8(out, (value >> 8) & 0xFF);
  PutU8(out, value & 0xFF);
}

void PutU32BE(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) PutU8(out, (value >> shift) & 0xFF);
}

void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void PutBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The field must already lie within the data: at() throws std::out_of_range past the end, and the
// vector never grows.
void PokeU16LE(Bytes& data, std::size_t at, unsigned value) {
  data.at(at) = value & 0xFF;
  data.at(at + 1) = (value >> 8) & 0xFF;
}

void PokeU32LE(Bytes& data, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) data.at(at + i) = (value >> (8 * i)) & 0xFF;
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

void WriteBytes(const std::string& path, const Bytes& data) {
  // Binary mode keeps bytes equal to a newline from being translated on systems that do so.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot create " + path);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace testkit
