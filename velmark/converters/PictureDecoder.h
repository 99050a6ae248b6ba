// Drawing the run-length coded columns of one picture frame onto a bitmap.
//
// Frame, s bytes:
//   0        u8  reset flag (the caller's business: 1 starts from the background)
//   1 ...    columns for x = 0, 1, 2 ... up to the picture's width
// Column:
//   FF                       empty: nothing drawn, one byte long
//   mode, u8 L, L bytes      mode 00 or 80; L bytes of packets follow
// Packet:
//   u8 n, u8 rows skipped, n bytes of codes
// Code c below the column's run threshold: one pixel of colour code c.
// Code c at or above it: c and the byte k after it draw c - threshold + 1
// pixels of colour code k, one below the other.
// Run threshold: mode 00 -> first colour + colour count of the picture's own
// palette (255 without one); mode 80 -> 224.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Palette.h"
#include "platform/Bitmap.h"

class TFrameDecoder {
 public:
  // Colors is the picture's colour table; PlainRunThreshold the run threshold of mode 00 columns.
  TFrameDecoder(TBitmap& Bitmap, const TColorTable& Colors, unsigned PlainRunThreshold);

  // Draws the frame's columns over what the bitmap holds. Decoding stops quietly
  // where a column or packet needs a byte beyond the frame's Size bytes; what was
  // drawn up to there stays. A column mode other than 00, 80 or FF raises
  // ELBXException "Unrecognized RLE value".
  void DrawFrame(const std::uint8_t* Frame, std::size_t Size);

 private:
  unsigned RunThreshold(std::uint8_t mode) const;
  // Draws the packets of column x whose first packet header is at Header and whose
  // bytes end at End; false when the frame's data ran out on the way.
  bool DrawPackets(int x, std::size_t Header, std::size_t End, unsigned Threshold);
  // Count pixels of one colour code downwards from row, clipped at the bottom edge.
  void DrawRun(int x, int& row, unsigned count, std::uint8_t code);
  bool Inside(std::size_t position) const { return position < size_; }

  TBitmap& bitmap_;
  TColorTable drawn_;  // the colour each code is drawn in, remapping applied
  unsigned plainThreshold_;
  const std::uint8_t* frame_ = nullptr;
  std::size_t size_ = 0;
};
