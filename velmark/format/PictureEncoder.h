// Coding picture entries from frame images: the inverse of the picture decoder.
// The layout written (offsets from the entry's first byte, little-endian):
//   0    18-byte picture header: width, height and frame count set, the palette
//        info offset set (0 without a palette of its own), the fields the
//        decoder does not read kept as given
//   18   frame offsets, frame count + 1 of them; the last is the entry's size
//   ...  with a palette of its own: the 8-byte info block (data offset set, first
//        colour, colour count and its last word kept) and the palette bytes as given
//   ...  the frames back to back
// Frame 0 is coded in full; a later frame as the pixels that differ from the
// frame before, or, when a pixel drawn before is background again, in full
// behind a reset flag. Each column takes whichever of its two coding modes is
// shorter (mode 00 on a tie).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "format/Picture.h"

// A colour code per pixel, row by row from the top; NotDrawn for background.
using TFrameCodes = std::vector<std::int16_t>;
constexpr std::int16_t NotDrawn = -1;

struct TPictureParts {
  unsigned Width = 0, Height = 0;
  unsigned FrameCount = 0;  // as the header states it
  std::array<std::uint8_t, PictureHeaderSize> Header{};     // the original header; unread fields are kept from it
  bool HasOwnPalette = false;
  std::array<std::uint8_t, PaletteInfoSize> PaletteInfo{};  // the original info block
  std::vector<std::uint8_t> PaletteData;      // colour count * 3 bytes as stored
};

// The parts of a header: the header itself, and the size and frame count it states.
TPictureParts PicturePartsOfHeader(const std::array<std::uint8_t, PictureHeaderSize>& Header);
// The parts of a picture entry (Bytes from its first byte on) that Picture, its
// decoding, came from: the header, and the palette's info block and data.
TPictureParts DecodePictureParts(std::span<const std::uint8_t> Bytes, const TPicture& Picture);

// The run threshold of mode 00 columns, as the decoder takes it from the parts.
unsigned PlainRunThresholdOf(const TPictureParts& Parts);

// The picture entry for the frames. Name is the entry the messages name. A
// column that needs more than 255 bytes, a frame of more than 65500 bytes or a
// header that cannot address the palette raises Exception.
std::vector<std::uint8_t> EncodePicture(const TPictureParts& Parts, const std::vector<TFrameCodes>& Frames,
                                        const std::string& Name);
