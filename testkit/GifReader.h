// Reads animated GIF files (GIF87a, GIF89a) back strictly, as a viewer shows
// them, to check the files our writer makes. Written from the file format alone:
//   header "GIF89a" (or "GIF87a")
//   logical screen: u16 width, u16 height, flags (80 a global table, its size
//                   in bits 0-2: 2 << n colours), background index, aspect
//   the global colour table: red, green, blue for each colour
//   then blocks until the trailer 3B:
//     21 F9 04 flags (disposal in bits 2-4, 01 a transparent index), u16 delay
//              in hundredths, transparent index, 00: applies to the next image
//     21 FF 0B "NETSCAPE2.0", sub-block 03 01 u16 loop count (0: forever), 00
//     21 xx    any other extension: sub-blocks up to an empty one, skipped
//     2C       image: u16 left, top, width, height, flags; LZW minimum code
//              size; the codes in sub-blocks up to an empty one
// The codes: least significant bit first, clear code 1 << minimum size, end
// code one above, minimum size + 1 bits wide at the start and after each clear
// code; each code after the first adds a string to the table, and a code is one
// bit wider once the table's next free code reaches 1 << width, up to 12 bits.
//
// Each image is drawn onto the screen (its transparent pixels leave what is
// under them) and the screen taken as the frame shown; then its disposal acts
// on its rectangle: 0 and 1 leave it, 2 clears it (to nothing shown where the
// image has a transparent index, else to the background index), 3 puts back
// what was there before the image. The screen starts as nothing shown where the
// first image has a transparent index, else as the background index.
//
// Refused with std::runtime_error: anything cut short, bytes past the trailer,
// a code beyond the table, codes giving more or fewer pixels than the image
// holds or none after the end code, a rectangle outside the screen, an index
// beyond the colour table, a second graphic control extension before one
// image. Local colour tables and interlaced images are refused as not
// supported: our writer makes neither.
#pragma once

#include <cstdint>
#include <vector>

#include "Bytes.h"

namespace testkit {

// A screen pixel where nothing is shown (transparent).
constexpr int kGifNothing = -1;

struct GifFrame {
  unsigned left = 0, top = 0, width = 0, height = 0;  // the image's rectangle
  unsigned disposal = 0;
  unsigned delay = 0;    // hundredths of a second
  int transparent = -1;  // the image's transparent index, or -1
  // The whole screen as shown with this image drawn, row by row: indices, or kGifNothing.
  std::vector<int> screen;
};

struct GifAnimation {
  unsigned width = 0, height = 0;  // the logical screen
  unsigned background = 0;
  std::vector<std::uint8_t> colors;  // the global table: red, green, blue of each colour
  int loops = -1;                    // the loop extension's count (0: forever), -1 without one
  std::vector<GifFrame> frames;      // each image in order, played Passes times over
};

// The frames of a GIF as shown, the animation played Passes times without the
// screen being cleared between passes (as a viewer may loop it). Throws
// std::runtime_error with the reason when the file is malformed.
GifAnimation ReadGif(const Bytes& file, unsigned passes = 1);

// The pixels of LZW codes for an image of PixelCount pixels (the bytes of the
// sub-blocks joined). Throws std::runtime_error when they are malformed.
std::vector<std::uint8_t> DecodeGifCodes(const Bytes& codes, unsigned minCodeSize, std::size_t pixelCount);

}  // namespace testkit
