// BMP files, 24 bits per pixel, little-endian:
//   0  "BM", u32 file size, u32 0, u32 54 (offset of the pixels)
//   14 BITMAPINFOHEADER: u32 40, i32 width, i32 height (positive: bottom row first),
//      u16 1 plane, u16 24 bits, u32 0 (no compression), u32 image size,
//      i32 2835, i32 2835 (72 dpi), u32 0, u32 0
//   54 rows from the bottom up, each pixel blue, green, red, each row padded to 4 bytes
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "format/Sink.h"

class TBitmap;

constexpr std::uint32_t BmpHeaderSize = 54;

// The size of the BMP file of a picture of that many pixels.
std::uint64_t BmpFileSize(std::uint64_t Width, std::uint64_t Height);

// Fills one row (0 is the top) with Width pixels of blue, green, red; the padding
// behind them is already zero.
using TBmpRowSource = std::function<void(unsigned Row, std::span<std::uint8_t> Bgr)>;

// Writes the file row by row, from the bottom up; never more than one row is held.
void WriteBmp(TSink& Sink, unsigned Width, unsigned Height, const TBmpRowSource& Rows);
// The whole bitmap.
void WriteBmp(TSink& Sink, const TBitmap& Bitmap);
