/*
 * Reads WAV audio, matches sample rates to VOC time constants, and takes VOC entries apart or
 * builds them. DecodeVocEntry keeps the bytes around the blocks as parts: both headers, the gap
 * before the first block and the tail behind the terminator. EncodeVocEntry writes these back
 * around a list of blocks, recomputing each block's length and adding the terminator itself.
 */
#include "format/VocEncoder.h"

#include <algorithm>
#include <cstring>

#include "format/ByteReader.h"
#include "format/Sink.h"
#include "format/Voc.h"
#include "platform/Exception.h"

namespace {

// The largest value a 24-bit length can hold.
constexpr std::uint32_t MaxBlockLength = 0xFFFFFF;

// Reads four bytes unchecked, so the caller must make sure they are there.
bool TagIs(std::span<const std::uint8_t> bytes, const char* tag) { return std::memcmp(bytes.data(), tag, 4) == 0; }

}  // namespace

TWavAudio DecodeWav(std::span<const std::uint8_t> Bytes, const std::string& Name) {
  if (Bytes.size() < 12 || !TagIs(Bytes, "RIFF") || !TagIs(Bytes.subspan(8), "WAVE"))
    throw Exception(Name + " is not a WAV file: it lacks the RIFF and WAVE tags");
  TWavAudio audio;
  bool format = false, data = false;
  TByteReader reader(Bytes, 12);
  // Ends at the first data chunk, so a format chunk must come before it. Fewer than 8 bytes left
  // cannot hold a chunk header and are ignored.
  while (reader.Remaining() >= 8 && !data) {
    std::span<const std::uint8_t> tag = reader.Bytes(4);
    const std::uint32_t length = reader.U32();
    // A chunk that claims more than the file holds is cut to the bytes present.
    const std::size_t available = std::min<std::size_t>(length, reader.Remaining());
    std::span<const std::uint8_t> body = reader.Bytes(available);
    if (TagIs(tag, "fmt ")) {
      if (body.size() < 16) throw Exception(Name + " has a format chunk of only " + std::to_string(length) + " bytes");
      TByteReader fmt(body);
      audio.FormatTag = fmt.U16();
      audio.Channels = fmt.U16();
      audio.SampleRate = fmt.U32();
      // Read just to move on to the bit count.
      fmt.U32();  // byte rate
      fmt.U16();  // block align
      audio.BitsPerSample = fmt.U16();
      format = true;
    } else if (TagIs(tag, "data")) {
      audio.Samples = body;
      data = true;
    }
    // Chunks of odd length are followed by a pad byte; one missing at the end of the file is
    // tolerated.
    if (length % 2 == 1 && reader.Remaining() > 0) reader.Skip(1);
  }
  if (!format) throw Exception(Name + " is not a WAV file that can be read back: it has no \"fmt \" chunk");
  if (!data) throw Exception(Name + " is not a WAV file that can be read back: it has no \"data\" chunk");
  return audio;
}

// Needs an exact match with the rounded rate: 8000 gives 131, since 1000000 / 125 = 8000, while
// 11025 gives nothing.
std::optional<std::uint8_t> TimeConstantForRate(std::uint32_t Rate) {
  for (unsigned tc = 0; tc <= 255; ++tc)
    if (SampleRateFromTimeConstant(static_cast<std::uint8_t>(tc)) == Rate) return static_cast<std::uint8_t>(tc);
  return std::nullopt;
}

std::string NearestTimeConstantRates(std::uint32_t Rate) {
  // Rates rise with the time constant.
  std::optional<std::uint32_t> below, above;
  // With rates rising, the last smaller one and the first larger one are the neighbours: 11025
  // gives "10989 Hz and 11111 Hz". Beyond either end of the range a single rate is named.
  for (unsigned tc = 0; tc <= 255; ++tc) {
    const std::uint32_t rate = SampleRateFromTimeConstant(static_cast<std::uint8_t>(tc));
    if (rate < Rate) below = rate;
    if (rate > Rate && !above) above = rate;
  }
  std::string text;
  if (below) text += std::to_string(*below) + " Hz";
  if (below && above) text += " and ";
  if (above) text += std::to_string(*above) + " Hz";
  return text;
}

std::vector<std::uint8_t> EncodeVocEntry(const TVocParts& Parts, const std::vector<TVocBlockSource>& Blocks,
                                         const std::string& Name) {
  TMemorySink out;
  out.Write(Parts.EntryHeader);
  out.Write(Parts.VocHeader);
  out.Write(Parts.Gap);
  for (std::size_t i = 0; i < Blocks.size(); ++i) {
    const TVocBlockSource& block = Blocks[i];
    // The stated length covers the sub-header and data but not the type byte or the length itself.
    // A type 1 block with 100 samples states 102.
    const std::uint64_t subHeader = block.Type == 1 ? 2 : block.Type == 9 ? 12 : 0;
    const std::uint64_t length = subHeader + block.Data.size();
    if (length > MaxBlockLength)
      throw Exception("Block " + std::to_string(i) + " of " + Name + " would be " + std::to_string(length) +
                      " bytes long, more than the " + std::to_string(MaxBlockLength) + " a VOC block can state");
    TByteWriter header;
    header.U8(block.Type);
    header.U8(static_cast<std::uint8_t>(length));
    // The low byte is already out, so the upper two follow as a little-endian pair: 0x012345
    // becomes 45 23 01.
    header.U16(static_cast<std::uint16_t>(length >> 8));
    if (block.Type == 1) {
      header.U8(block.TimeConstant);
      header.U8(0);  // not packed
    } else if (block.Type == 9) {
      header.U32(block.SampleRate);
      header.U8(block.BitsPerSample);
      header.U8(block.Channels);
      header.U16(0);  // codec: plain samples
      for (std::uint8_t b : block.Reserved) header.U8(b);
    }
    out.Write(header.Bytes());
    out.Write(block.Data);
  }
  static const std::uint8_t Terminator[] = {0};
  out.Write(Terminator);
  out.Write(Parts.Tail);
  // Data is a member, so a plain return would copy the whole entry.
  return std::move(out.Data);
}

TVocEntryLayout DecodeVocEntry(std::span<const std::uint8_t> Entry) {
  TVocEntryLayout layout;
  TVocParts& parts = layout.Parts;
  TByteReader reader(Entry);
  const std::span<const std::uint8_t> entryHeader = reader.Bytes(EntryHeaderSize);
  std::copy(entryHeader.begin(), entryHeader.end(), parts.EntryHeader.begin());
  // Offsets in the VOC count from its own header, not from the start of the entry.
  const std::span<const std::uint8_t> voc = Entry.subspan(EntryHeaderSize);
  const std::span<const std::uint8_t> vocHeader = reader.Bytes(VocHeaderSize);
  std::copy(vocHeader.begin(), vocHeader.end(), parts.VocHeader.begin());
  const std::size_t first = VocFirstBlockOffset(vocHeader);
  // Also keeps the unsigned subtraction from wrapping when the offset is below 26; that case is
  // refused further down.
  if (first > VocHeaderSize) {
    const std::span<const std::uint8_t> gap = TByteReader(voc, VocHeaderSize).Bytes(first - VocHeaderSize);
    parts.Gap.assign(gap.begin(), gap.end());
  }
  // Walked within the entry: a VOC that runs on past it is refused.
  TVocReader blocks(voc);
  TVocBlock block;
  // Stays here when there are no blocks, which puts the terminator at the first block's offset.
  std::size_t end = first;
  while (blocks.Next(block)) {
    if (block.Data.size() < block.Length) throw Exception("the sound runs on past the entry");
    // Data points into voc, so its address gives the offset. With the first block at 26, a type 1
    // block of 100 samples has its data at 32 and ends at 132; the terminator is byte 132 and the
    // tail starts at 133.
    end = static_cast<std::size_t>(block.Data.data() - voc.data()) + block.Data.size();
    layout.Blocks.push_back(block);
  }
  // Next also returns false when the signature is missing, so that case has to be told apart from
  // a normal end.
  if (!blocks.HasSignature()) throw Exception("the sound has no VOC signature");
  if (first < VocHeaderSize) throw Exception("the first block lies inside the VOC header");
  // The terminator follows the last block (or the gap when there is none).
  const std::span<const std::uint8_t> tail = voc.subspan(std::min(voc.size(), end + 1));
  parts.Tail.assign(tail.begin(), tail.end());
  return layout;
}
