// Creative Voice (VOC) sound split into WAV and text files, one per block.
//
// VOC header, 26 bytes, little-endian:
//   0    20 bytes  "Creative Voice File" 0x1A
//   20   u16       offset of the first block from the start of the header
//   22   u16       version (ignored)
//   24   u16       check word (ignored)
// Block: u8 type; for every type but 0 a u24 length L of what follows it.
//   0  terminator, nothing behind it
//   1  sound: u8 time constant TC, u8 packing (0), L - 2 bytes 8-bit mono samples
//   5  text: L bytes
//   9  sound: u32 sample rate, u8 bits, u8 channels, u16 codec (0), u32 reserved,
//      L - 12 sample bytes
//
// WAV file, 58 header bytes then the samples unchanged:
//   0 "RIFF"  4 u32 n + 50  8 "WAVE"  12 "fmt "  16 u32 18  20 u16 1 (PCM)
//   22 u16 channels  24 u32 sample rate  28 u32 byte rate  32 u16 block align
//   34 u16 bits per sample  36 u16 0  38 "fact"  42 u32 4  46 u32 sample count
//   50 "data"  54 u32 n  58 n sample bytes
#pragma once

#include <cstdint>
#include <string>

#include "platform/Streams.h"

// The sound format that a WAV header states.
struct TWavFormat {
  std::uint16_t Channels = 1;
  std::uint32_t SampleRate = 0;
  std::uint32_t ByteRate = 0;
  std::uint16_t BlockAlign = 1;
  std::uint16_t BitsPerSample = 8;
  std::uint32_t SampleCount = 0;
};

constexpr std::size_t WavHeaderSize = 58;

// Writes the 58-byte WAV header for DataSize sample bytes of the given format.
void WriteWavHeader(TStream& Dest, const TWavFormat& Format, std::uint32_t DataSize);

// The sample rate a type 1 block's time constant stands for: 1000000 / (256 - TC),
// rounded to the nearest integer, ties to the even one.
std::uint32_t SampleRateFromTimeConstant(std::uint8_t TimeConstant);

// Writes every sound block of the VOC at StartOffset in InputPath as a WAV file
// and every text block as a text file, named OutputName without its extension,
// "_", a block number of at least three digits, and ".wav" or ".txt". Returns
// false, writing nothing, when the VOC signature does not match; true once the
// terminator block is reached. Unhandled blocks raise Exception.
bool SplitVocFile(const std::string& InputPath, const std::string& OutputName, std::int32_t StartOffset);
