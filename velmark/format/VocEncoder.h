// Sound entries coded back from WAV and text files.
//
// WAV file as read here, little-endian: "RIFF", u32 size, "WAVE", then chunks of
// a 4-byte tag, a u32 length and that many bytes (padded to an even length):
//   "fmt "  u16 format tag (1: PCM), u16 channels, u32 sample rate, u32 byte rate,
//           u16 block align, u16 bits per sample, anything more ignored
//   "data"  the samples
// Other chunks (the "fact" chunk velmark writes among them) are passed over.
//
// The VOC written (the layout is drawn in format/Voc.h): the 26-byte header as
// given, the bytes between it and the first block as given, one block per sound
// or text, the terminator, then the bytes that followed the terminator.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/EntryHeader.h"
#include "format/Voc.h"

struct TWavAudio {
  std::uint16_t FormatTag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t SampleRate = 0;
  std::uint16_t BitsPerSample = 0;
  std::span<const std::uint8_t> Samples;  // the data chunk, as far as the file holds it
};

// Reads a WAV file's format and samples. Name is the file the messages name;
// a file without the RIFF and WAVE tags, a "fmt " chunk or a "data" chunk
// raises Exception.
TWavAudio DecodeWav(std::span<const std::uint8_t> Bytes, const std::string& Name);

// The time constant whose rate (SampleRateFromTimeConstant) is exactly Rate, if any.
std::optional<std::uint8_t> TimeConstantForRate(std::uint32_t Rate);

// The rates a time constant can express nearest to Rate, below and above it.
std::string NearestTimeConstantRates(std::uint32_t Rate);

struct TVocBlockSource {
  std::uint8_t Type = 1;                 // 1 or 9 (sound), 5 (text)
  std::uint8_t TimeConstant = 0;         // type 1
  std::uint32_t SampleRate = 0;          // type 9
  std::uint8_t BitsPerSample = 8;        // type 9
  std::uint8_t Channels = 1;             // type 9
  std::array<std::uint8_t, 4> Reserved{};  // type 9
  std::vector<std::uint8_t> Data;        // samples or text
};

struct TVocParts {
  TEntryHeader EntryHeader{};
  std::array<std::uint8_t, VocHeaderSize> VocHeader{};
  std::vector<std::uint8_t> Gap;   // between the VOC header and the first block
  std::vector<std::uint8_t> Tail;  // behind the terminator, up to the entry's end
};

// A sound entry taken apart: what EncodeVocEntry puts together.
struct TVocEntryLayout {
  TVocParts Parts;
  std::vector<TVocBlock> Blocks;  // their Data within the entry's bytes
};

// Takes a sound entry (exactly its bytes) apart. A VOC without its signature, a
// first block inside the VOC header or a block that runs on past the entry
// raises Exception; bytes missing, "Stream read error".
TVocEntryLayout DecodeVocEntry(std::span<const std::uint8_t> Entry);

// A sound entry is written back from one file for each of its blocks, in their
// order: a WAV file for a sound block, the text itself for a text block.
constexpr bool VocBlocksMatchFiles(std::size_t Blocks, std::size_t Files) { return Blocks == Files; }

// The sound entry: entry header, VOC header, gap, blocks, terminator, tail. A
// block longer than a 24-bit length can state raises Exception naming Name.
std::vector<std::uint8_t> EncodeVocEntry(const TVocParts& Parts, const std::vector<TVocBlockSource>& Blocks,
                                         const std::string& Name);
