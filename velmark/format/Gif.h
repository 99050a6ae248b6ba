// Animated GIF files (GIF89a) of 8-bit indexed frames, looping forever.
//
//   "GIF89a"
//   logical screen: width, height (16 bits each), flags F7 (a global table of
//                   256 colours), the background index, aspect 0
//   the global colour table: red, green, blue for each of the 256 indices
//   application extension 21 FF 0B "NETSCAPE2.0", sub-block 03 01 0000 (loop
//                   forever), 00
//   per frame:      graphic control extension 21 F9 04, flags (disposal << 2,
//                   bit 0 when there is a transparent index), the delay in
//                   hundredths of a second, the transparent index, 00
//                   image descriptor 2C, left, top, width, height, flags 00
//                   (no local table, not interlaced); LZW minimum code size 8;
//                   the codes in sub-blocks of at most 255 bytes; 00
//   trailer 3B
//
// The codes: 9 to 12 bits, least significant bit first; clear code 256, end
// code 257; the first code is a clear code, and the table starts anew with a
// clear code once code 4095 is given.
//
// Frames are handed in whole, and each is written as the rectangle in which it
// differs from what a viewer shows before it ("do not dispose": the frame stays
// under the next). Where the transparent index is set, a pixel cannot be drawn
// from a colour back to transparent: a frame followed by one that makes any of
// its pixels transparent is marked "restore to background" (a viewer clears
// the frame's rectangle before the next) and its rectangle grown to hold them.
// So frames are written one behind, once the next is known; the first is
// written whole, and the last is marked as if the first followed it, for a
// viewer that does not clear the screen when the animation starts again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/Palette.h"
#include "format/Sink.h"

class TGifWriter {
 public:
  // Writes the header, the colours and the loop. Transparent is the
  // transparent index, or -1 for none; Background the screen's background index.
  TGifWriter(TSink& Sink, unsigned Width, unsigned Height, const TColorTable& Colors, int Transparent,
             std::uint8_t Background, unsigned DelayHundredths);
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  // One frame: Width * Height indices, row by row from the top.
  void Frame(std::span<const std::uint8_t> Indices);
  // Writes the frame held back and the trailer.
  void Close();

 private:
  struct TRect {
    unsigned Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom one past the last
    bool Empty() const { return Right <= Left || Bottom <= Top; }
  };
  void WriteHeld(std::span<const std::uint8_t> Next);
  TRect Differs(std::span<const std::uint8_t> A, std::span<const std::uint8_t> B) const;
  TRect Uncovered(std::span<const std::uint8_t> Now, std::span<const std::uint8_t> Next) const;

  TSink& sink_;
  unsigned width_, height_;
  int transparent_;
  unsigned delay_;
  std::vector<std::uint8_t> shown_;   // what a viewer shows before the held frame
  std::vector<std::uint8_t> held_;    // the frame not yet written
  std::vector<std::uint8_t> first_;   // the first frame, which follows the last
  std::vector<std::uint8_t> changes_; // the rectangle as written
  unsigned frames_ = 0;
};

// The LZW-coded pixels of a Width x Height rectangle of 8-bit indices whose rows
// lie Stride bytes apart: the minimum code size, the sub-blocks and their end.
void WriteGifPixels(TSink& Sink, const std::uint8_t* Pixels, unsigned Width, unsigned Height, std::size_t Stride);
