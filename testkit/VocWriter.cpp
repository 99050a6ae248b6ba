/*
 * Builds a sound file from a header and separately made blocks, which MakeVoc joins in the order
 * given. The typed block functions assemble a body and pass it through VocBlock, which states its
 * true length; VocBlockWithLength takes any length instead.
 */
#include "VocWriter.h"

#include <cmath>
#include <numbers>

namespace testkit {

namespace {

constexpr unsigned kVocVersion = 0x010A;

}  // namespace

Bytes VocHeader(unsigned firstBlockOffset) {
  Bytes out;
  PutText(out, "Creative Voice File\x1A");
  PutU16LE(out, firstBlockOffset);
  PutU16LE(out, kVocVersion);
  // The mask keeps the low 16 bits of the sum: for 0x010A the word is 0x1129.
  PutU16LE(out, (~kVocVersion + 0x1234) & 0xFFFF);
  // Only ever grows the header: an offset below 26 is written as given, and the header keeps all
  // its bytes.
  if (firstBlockOffset > out.size()) out.resize(firstBlockOffset, 0);
  return out;
}

Bytes VocBlockWithLength(unsigned type, std::uint32_t length, const Bytes& body) {
  Bytes out;
  PutU8(out, type);
  PutU24LE(out, length);
  PutBytes(out, body);
  return out;
}

Bytes VocBlock(unsigned type, const Bytes& body) {
  return VocBlockWithLength(type, static_cast<std::uint32_t>(body.size()), body);
}

// A bare type byte, with no length behind it.
Bytes VocTerminator() { return Bytes{0}; }

Bytes VocSoundBlock(unsigned timeConstant, const Bytes& samples, unsigned packing) {
  Bytes body;
  PutU8(body, timeConstant);
  PutU8(body, packing);
  PutBytes(body, samples);
  return VocBlock(1, body);
}

Bytes VocTextBlock(std::string_view text) { return VocBlock(5, FromText(text)); }

Bytes VocFormatSoundBlock(const VocFormat& format, const Bytes& samples) {
  Bytes body;
  PutU32LE(body, format.sampleRate);
  PutU8(body, format.bitsPerSample);
  PutU8(body, format.channels);
  PutU16LE(body, format.codec);
  PutU32LE(body, 0);
  PutBytes(body, samples);
  return VocBlock(9, body);
}

Bytes MakeVoc(const std::vector<Bytes>& blocks, unsigned firstBlockOffset) {
  Bytes out = VocHeader(firstBlockOffset);
  for (const Bytes& block : blocks) PutBytes(out, block);
  return out;
}

Bytes SineSamples(std::size_t count, double cyclesPerSample, double amplitude) {
  Bytes out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    double value = 128.0 + amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i));
    // The default amplitude of 100 gives values from 28 to 228; up to 127 they stay within a byte.
    PutU8(out, static_cast<unsigned>(std::lround(value)));
  }
  return out;
}

}  // namespace testkit
