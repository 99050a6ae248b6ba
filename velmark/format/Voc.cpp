/*
 * Walks the blocks of a VOC and writes the WAV header that goes in front of a sound block's
 * samples. Constructing the reader takes in the whole VOC header, checks the signature and moves
 * to the first block; each call of Next then consumes one block and stands at the following type
 * byte. The format filled in there is the one WriteWavHeader takes. Block data is a view into the
 * caller's bytes, which must outlive it.
 */
#include "format/Voc.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"

namespace {

const char VocSignature[] = "Creative Voice File\x1A";
// Leaves out the terminating zero that the literal adds, so 20 bytes are compared.
constexpr std::size_t VocSignatureSize = sizeof VocSignature - 1;
constexpr std::size_t FirstBlockOffsetAt = 20;

enum TVocBlockType : std::uint8_t {
  Terminator = 0,
  SoundData = 1,
  Text = 5,
  SoundDataWithFormat = 9,
};

// Bytes of each sound block's sub-header, in front of its samples.
constexpr std::uint32_t SoundDataHeaderSize = 2;
constexpr std::uint32_t SoundDataWithFormatHeaderSize = 12;

// A sound block too short for its own sub-header has no sample data to speak of,
// and its length would no longer lead to the next block.
void RequireSubHeader(std::uint32_t blockLength, std::uint32_t subHeaderSize) {
  // Callers subtract the sub-header size from the unsigned length afterwards; a length of 1 minus
  // 2 would wrap to 4294967295.
  if (blockLength < subHeaderSize)
    throw Exception("VOC sound block of " + std::to_string(blockLength) + " bytes is shorter than its " +
                    std::to_string(subHeaderSize) + "-byte header");
}

}  // namespace

void WriteWavHeader(TSink& Sink, const TWavFormat& Format, std::uint32_t DataSize) {
  TByteWriter header;
  header.Tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 1000 sample bytes give 1050.
  header.U32(DataSize + static_cast<std::uint32_t>(WavHeaderSize - 8));
  header.Tag("WAVE");
  header.Tag("fmt ");
  header.U32(18);  // format chunk size, extra-bytes count included
  header.U16(1);   // PCM
  header.U16(Format.Channels);
  header.U32(Format.SampleRate);
  header.U32(Format.ByteRate);
  header.U16(Format.BlockAlign);
  header.U16(Format.BitsPerSample);
  header.U16(0);  // no extra format bytes
  header.Tag("fact");
  header.U32(4);
  header.U32(Format.SampleCount);
  header.Tag("data");
  header.U32(DataSize);
  Sink.Write(header.Bytes());
}

std::uint32_t SampleRateFromTimeConstant(std::uint8_t TimeConstant) {
  // Lies between 1 and 256, so the division is always defined.
  const std::uint32_t divisor = 256u - TimeConstant;
  const std::uint32_t quotient = 1000000u / divisor;
  const std::uint32_t twiceRemainder = 2 * (1000000u % divisor);
  // Compares twice the remainder with the divisor to round without floating point. Constant 250
  // divides by 6: 166666, remainder 4, and 8 > 6 rounds up to 166667. Constant 128 divides by 128:
  // 7812, remainder 64, a tie that stays at the even 7812.
  const bool roundUp = twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1);
  return roundUp ? quotient + 1 : quotient;
}

// Does not check the type: one that Next refuses counts as sound here.
TVocBlockKind VocBlockKindOfType(std::uint8_t Type) { return Type == Text ? TVocBlockKind::Text : TVocBlockKind::Sound; }

std::size_t VocFirstBlockOffset(std::span<const std::uint8_t> Bytes) { return U16At(Bytes, FirstBlockOffsetAt); }

TVocReader::TVocReader(std::span<const std::uint8_t> Bytes) : reader_(Bytes) {
  std::span<const std::uint8_t> header = reader_.Bytes(VocHeaderSize);
  signature_ = std::memcmp(header.data(), VocSignature, VocSignatureSize) == 0;
  reader_.Seek(VocFirstBlockOffset(header));
}

bool TVocReader::Next(TVocBlock& Block) {
  if (!signature_) return false;
  // Clears what an earlier block left behind, so a type 1 block after a type 9 one gets the
  // default mono, 8-bit format again.
  Block = TVocBlock{};
  Block.Type = reader_.U8();
  if (Block.Type == Terminator) return false;
  const std::uint32_t length = reader_.U24();
  switch (Block.Type) {
    case SoundData: {
      RequireSubHeader(length, SoundDataHeaderSize);
      Block.Kind = TVocBlockKind::Sound;
      Block.TimeConstant = reader_.U8();
      if (reader_.U8() != 0) throw Exception("VOC file uses unhandled data packing method (1)");
      Block.Length = length - SoundDataHeaderSize;
      Block.Format.SampleRate = SampleRateFromTimeConstant(Block.TimeConstant);
      // One byte per sample and one channel, so byte rate equals sample rate and the sample count
      // equals the length.
      Block.Format.ByteRate = Block.Format.SampleRate;
      Block.Format.SampleCount = Block.Length;
      break;
    }
    case SoundDataWithFormat: {
      RequireSubHeader(length, SoundDataWithFormatHeaderSize);
      Block.Kind = TVocBlockKind::Sound;
      TWavFormat& format = Block.Format;
      format.SampleRate = reader_.U32();
      format.BitsPerSample = reader_.U8();
      format.Channels = reader_.U8();
      const std::uint16_t codec = reader_.U16();
      const std::span<const std::uint8_t> reserved = reader_.Bytes(Block.Reserved.size());
      std::copy(reserved.begin(), reserved.end(), Block.Reserved.begin());
      if (codec != 0) throw Exception("VOC file uses unhandled data packing method (2)");
      Block.Length = length - SoundDataWithFormatHeaderSize;
      // Bits are rounded up to whole bytes per sample: 12 bits in 2 channels take 2 * 2 = 4 bytes
      // a frame.
      format.BlockAlign = static_cast<std::uint16_t>(format.Channels * ((format.BitsPerSample + 7) / 8));
      format.ByteRate = format.SampleRate * format.BlockAlign;
      // Without a frame size (no channels or no bits) there are no whole frames to count.
      format.SampleCount = format.BlockAlign == 0 ? 0 : Block.Length / format.BlockAlign;
      break;
    }
    case Text:
      Block.Kind = TVocBlockKind::Text;
      Block.Length = length;
      break;
    default:
      throw Exception("VOC file includes unhandled block type");
  }
  // Length keeps what the block claims while Data covers what is there, so a caller can detect a
  // cut-off block by comparing the two.
  const std::size_t available = std::min<std::size_t>(Block.Length, reader_.Remaining());
  Block.Data = reader_.Bytes(available);
  if (available < Block.Length) reader_.Seek(SIZE_MAX);  // nothing more to walk
  return true;
}
