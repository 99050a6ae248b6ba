// Builds Creative Voice (VOC) files and sound entries, well-formed or broken.
//
//   0    20 bytes  "Creative Voice File" 0x1A
//   20   u16le     offset of the first block from the start of the file
//   22   u16le     version 0x010A
//   24   u16le     check word: ~version + 0x1234
//   ...            blocks from the first-block offset on: u8 type, then for
//                  every type but 0 a u24le length of the bytes behind it
//     1  u8 time constant, u8 packing, 8-bit mono samples
//     5  text
//     9  u32le rate, u8 bits, u8 channels, u16le codec, u32 reserved, samples
//     0  terminator
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Bytes.h"

namespace testkit {

constexpr unsigned kVocHeaderSize = 26;

// The 26-byte header, padded with zeros up to the first block when
// firstBlockOffset is larger than the header.
Bytes VocHeader(unsigned firstBlockOffset = kVocHeaderSize);

// Any block: type, u24 length of body, body.
Bytes VocBlock(unsigned type, const Bytes& body);
// A block whose stated length need not match what follows it.
Bytes VocBlockWithLength(unsigned type, std::uint32_t length, const Bytes& body);
Bytes VocTerminator();

Bytes VocSoundBlock(unsigned timeConstant, const Bytes& samples, unsigned packing = 0);  // type 1
Bytes VocTextBlock(std::string_view text);                                                // type 5

struct VocFormat {
  std::uint32_t sampleRate = 22050;
  unsigned bitsPerSample = 8;
  unsigned channels = 1;
  unsigned codec = 0;
};
Bytes VocFormatSoundBlock(const VocFormat& format, const Bytes& samples);  // type 9

// Header followed by the blocks as given (add VocTerminator() yourself).
Bytes MakeVoc(const std::vector<Bytes>& blocks, unsigned firstBlockOffset = kVocHeaderSize);

// n 8-bit unsigned samples of a sine wave around 128.
Bytes SineSamples(std::size_t count, double cyclesPerSample, double amplitude = 100.0);

}  // namespace testkit
