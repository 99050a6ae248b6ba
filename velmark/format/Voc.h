// Creative Voice (VOC) sound, and the WAV files its sound blocks become.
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
// Only the terminator ends the walk: a VOC that lacks one runs on into whatever
// bytes follow it.
//
// WAV file, 58 header bytes then the samples unchanged:
//   0 "RIFF"  4 u32 n + 50  8 "WAVE"  12 "fmt "  16 u32 18  20 u16 1 (PCM)
//   22 u16 channels  24 u32 sample rate  28 u32 byte rate  32 u16 block align
//   34 u16 bits per sample  36 u16 0  38 "fact"  42 u32 4  46 u32 sample count
//   50 "data"  54 u32 n  58 n sample bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/ByteReader.h"
#include "format/Sink.h"

constexpr std::size_t VocHeaderSize = 26;
// Where the first block starts, from the VOC header's first byte (Bytes holds the header).
std::size_t VocFirstBlockOffset(std::span<const std::uint8_t> Bytes);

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
void WriteWavHeader(TSink& Sink, const TWavFormat& Format, std::uint32_t DataSize);

// The sample rate a type 1 block's time constant stands for: 1000000 / (256 - TC),
// rounded to the nearest integer, ties to the even one.
std::uint32_t SampleRateFromTimeConstant(std::uint8_t TimeConstant);

enum class TVocBlockKind { Sound, Text };

// What a block of that type byte holds: text for a text block, sound for the others.
TVocBlockKind VocBlockKindOfType(std::uint8_t Type);

struct TVocBlock {
  TVocBlockKind Kind = TVocBlockKind::Text;
  std::array<std::uint8_t, 4> Reserved{};  // type 9 sound blocks: the word behind the codec
  TWavFormat Format;                  // sound blocks
  std::uint8_t TimeConstant = 0;      // type 1 sound blocks
  std::uint8_t Type = 0;              // the block's type byte
  std::uint32_t Length = 0;           // the sample or text bytes the block says it has
  std::span<const std::uint8_t> Data; // those of them that are there (fewer when the bytes end early)
};

// Walks the blocks of one VOC, one after another.
class TVocReader {
 public:
  // Bytes: the VOC from its first header byte on. A header cut short fails with
  // "Stream read error".
  explicit TVocReader(std::span<const std::uint8_t> Bytes);

  // Whether the header carries the VOC signature; without it there are no blocks.
  bool HasSignature() const { return signature_; }
  // The next sound or text block; false at the terminator. A block type other
  // than 0, 1, 5 or 9, a packed sound or a sound block shorter than its own
  // sub-header raises Exception; a block header cut short, "Stream read error".
  bool Next(TVocBlock& Block);

 private:
  TByteReader reader_;
  bool signature_ = false;
};
