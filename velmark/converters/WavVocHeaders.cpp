/*
 * Splits a VOC that lies inside a larger file into one WAV or text file per block. SplitVocFile
 * checks the signature, moves to the first block and hands its open stream to TVocSplitter, which
 * loops until the terminator. The stream's position is shared by the loop and the save methods:
 * each must use up exactly its block's length, or the next type byte is read from the wrong place.
 * Sound blocks are reduced to a TWavFormat, from which WriteWavHeader builds the header in front
 * of the copied samples.
 */
#include "WavVocHeaders.h"

#include <array>
#include <cstring>

#include "archive/FileUtils.h"
#include "driver/StringUtils.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

const char VocSignature[] = "Creative Voice File\x1A";
// Leaves out the literal's closing zero: 19 characters and the 1A byte make 20, so the first
// block's offset follows directly at 20.
constexpr std::size_t VocSignatureSize = sizeof VocSignature - 1;
constexpr std::size_t VocHeaderSize = 26;
constexpr std::size_t FirstBlockOffsetAt = 20;

enum TVocBlockType : std::uint8_t {
  Terminator = 0,
  SoundData = 1,
  Text = 5,
  SoundDataWithFormat = 9,
};

// Bytes of each sound block's sub-header, in front of its samples.
constexpr std::uint32_t SoundDataHeaderSize = 2;
// Rate 4, bits 1, channels 1, codec 2 and reserved 4 bytes, as SaveSoundDataWithFormat reads them.
constexpr std::uint32_t SoundDataWithFormatHeaderSize = 12;

// Fills a fixed-size header field by field, little-endian.
class THeaderBuilder {
 public:
  // The array of 5 admits only four-character tags; their closing zero is not copied.
  void Text(const char (&text)[5]) {
    std::memcpy(bytes_.data() + at_, text, 4);
    at_ += 4;
  }
  void U16(std::uint16_t value) { Number(value, 2); }
  void U32(std::uint32_t value) { Number(value, 4); }
  const std::array<std::uint8_t, WavHeaderSize>& Bytes() const { return bytes_; }

 private:
  void Number(std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::array<std::uint8_t, WavHeaderSize> bytes_{};
  std::size_t at_ = 0;
};

std::uint32_t ReadU24(TStream& input) {
  std::uint8_t b[3];
  input.ReadBuffer(b, sizeof b);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16);
}

// A sound block too short for its own sub-header has no sample data to speak of,
// and its length would no longer lead to the next block.
void RequireSubHeader(std::uint32_t blockLength, std::uint32_t subHeaderSize) {
  // The callers subtract unsigned values: a length of 1 less a sub-header of 2 would wrap to
  // 4294967295 sample bytes.
  if (blockLength < subHeaderSize)
    throw Exception("VOC sound block of " + std::to_string(blockLength) + " bytes is shorter than its " +
                    std::to_string(subHeaderSize) + "-byte header");
}

// Walks the blocks of one VOC from the input's position on, numbering the
// files it writes in block order.
class TVocSplitter {
 public:
  TVocSplitter(TStream& Input, const std::string& OutputName) : input_(Input), baseName_(StripFileExt(OutputName)) {}

  // The type is tested before a length is read because the terminator has none. An unhandled type
  // raises an exception, and files of earlier blocks stay on disk.
  void SplitBlocks() {
    for (std::uint8_t type = input_.ReadU8(); type != Terminator; type = input_.ReadU8()) {
      const std::uint32_t length = ReadU24(input_);
      switch (type) {
        case SoundData: SaveSoundData(length); break;
        case Text: SaveText(length); break;
        case SoundDataWithFormat: SaveSoundDataWithFormat(length); break;
        default: throw Exception("VOC file includes unhandled block type");
      }
    }
  }

 private:
  void SaveSoundData(std::uint32_t length) {
    RequireSubHeader(length, SoundDataHeaderSize);
    const std::uint8_t timeConstant = input_.ReadU8();
    const std::uint8_t packing = input_.ReadU8();
    // Checked before SaveSound creates the output, so a refused block leaves no file.
    if (packing != 0) throw Exception("VOC file uses unhandled data packing method (1)");
    const std::uint32_t sampleBytes = length - SoundDataHeaderSize;
    TWavFormat format;
    format.SampleRate = SampleRateFromTimeConstant(timeConstant);
    // At one byte per sample the byte rate equals the sample rate, and the sample count the data
    // size.
    format.ByteRate = format.SampleRate;
    format.SampleCount = sampleBytes;
    SaveSound(format, sampleBytes);
  }

  void SaveSoundDataWithFormat(std::uint32_t length) {
    RequireSubHeader(length, SoundDataWithFormatHeaderSize);
    const std::uint32_t sampleRate = input_.ReadU32();
    const std::uint8_t bitsPerSample = input_.ReadU8();
    const std::uint8_t channels = input_.ReadU8();
    const std::uint16_t codec = input_.ReadU16();
    input_.ReadU32();  // reserved
    if (codec != 0) throw Exception("VOC file uses unhandled data packing method (2)");
    const std::uint32_t sampleBytes = length - SoundDataWithFormatHeaderSize;
    TWavFormat format;
    format.Channels = channels;
    format.SampleRate = sampleRate;
    format.BitsPerSample = bitsPerSample;
    // Bits are rounded up to whole bytes per channel: 2 channels of 12 bits give 2 * (19 / 8) = 4.
    format.BlockAlign = static_cast<std::uint16_t>(channels * ((bitsPerSample + 7) / 8));
    format.ByteRate = sampleRate * format.BlockAlign;
    // Without a frame size (no channels or no bits) there are no whole frames to count.
    format.SampleCount = format.BlockAlign == 0 ? 0 : sampleBytes / format.BlockAlign;
    SaveSound(format, sampleBytes);
  }

  void SaveSound(const TWavFormat& format, std::uint32_t sampleBytes) {
    TFileStream output(NextFileName(".wav"), TFileMode::Create);
    WriteWavHeader(output, format, sampleBytes);
    CopyStream(input_, output, sampleBytes);
    ++counter_;
  }

  void SaveText(std::uint32_t length) {
    TFileStream output(NextFileName(".txt"), TFileMode::Create);
    CopyStream(input_, output, length);
    ++counter_;
  }

  std::string NextFileName(const std::string& ext) const {
    return baseName_ + "_" + PadLeft(std::to_string(counter_), "0", 3) + ext;
  }

  TStream& input_;
  const std::string baseName_;
  // Shared by both kinds of file: a sound block followed by a text block gives _000.wav and
  // _001.txt.
  int counter_ = 0;
};

}  // namespace

void WriteWavHeader(TStream& Dest, const TWavFormat& Format, std::uint32_t DataSize) {
  THeaderBuilder header;
  header.Text("RIFF");
  // The RIFF size excludes its own tag and size field, 8 bytes. The fields appended here come to
  // 58 bytes, which WavHeaderSize has to match.
  header.U32(DataSize + static_cast<std::uint32_t>(WavHeaderSize - 8));
  header.Text("WAVE");
  header.Text("fmt ");
  header.U32(18);  // format chunk size, extra-bytes count included
  header.U16(1);   // PCM
  header.U16(Format.Channels);
  header.U32(Format.SampleRate);
  header.U32(Format.ByteRate);
  header.U16(Format.BlockAlign);
  header.U16(Format.BitsPerSample);
  header.U16(0);  // no extra format bytes
  header.Text("fact");
  header.U32(4);
  header.U32(Format.SampleCount);
  header.Text("data");
  header.U32(DataSize);
  Dest.WriteBuffer(header.Bytes().data(), WavHeaderSize);
}

// Rounds 1000000 / (256 - constant) to the nearest integer, ties to even. Constant 250 gives
// 166666 remainder 4, rounded up to 166667; constant 128 gives exactly 7812.5 and stays at 7812.
// The divisor runs from 1 to 256, so it is never zero.
std::uint32_t SampleRateFromTimeConstant(std::uint8_t TimeConstant) {
  const std::uint32_t divisor = 256u - TimeConstant;
  const std::uint32_t quotient = 1000000u / divisor;
  const std::uint32_t twiceRemainder = 2 * (1000000u % divisor);
  const bool roundUp = twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1);
  return roundUp ? quotient + 1 : quotient;
}

bool SplitVocFile(const std::string& InputPath, const std::string& OutputName, std::int32_t StartOffset) {
  TFileStream input(InputPath, TFileMode::OpenRead);
  input.Seek(StartOffset);
  std::array<std::uint8_t, VocHeaderSize> header;
  input.ReadBuffer(header.data(), header.size());
  if (std::memcmp(header.data(), VocSignature, VocSignatureSize) != 0) return false;

  const std::uint16_t firstBlockOffset =
      static_cast<std::uint16_t>(header[FirstBlockOffsetAt] | (header[FirstBlockOffsetAt + 1] << 8));
  // The offset counts from the VOC's own start, and the sum is widened to 64 bits so that it
  // cannot overflow.
  input.Seek(static_cast<std::int64_t>(StartOffset) + firstBlockOffset);
  TVocSplitter(input, OutputName).SplitBlocks();
  return true;
}
