// PNG files, written through libpng: 8-bit indexed with an optional alpha per
// palette entry (a tRNS chunk), 8-bit RGB, or 8-bit RGBA; no interlacing.
//   signature 89 "PNG" 0D 0A 1A 0A
//   IHDR width, height, bit depth 8, colour type 3 / 2 / 6
//   PLTE red, green, blue per entry (indexed only)
//   tRNS alpha of the first entries, the rest opaque (indexed only, when given)
//   IDAT the rows, each filtered and all of them deflated
//   IEND
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "format/Sink.h"
#include "platform/Bitmap.h"

// Fills row Row (0 is the top) with its pixels: one palette index, three bytes
// red, green, blue, or four bytes red, green, blue, alpha per pixel.
using TPngRowSource = std::function<void(unsigned Row, std::span<std::uint8_t> Pixels)>;

// Indexed: Colors holds 1 to 256 palette entries; Alpha, when not empty, the
// alpha of the first Alpha.size() entries (at most Colors.size()).
void WriteIndexedPng(TSink& Sink, unsigned Width, unsigned Height, std::span<const TColor> Colors,
                     std::span<const std::uint8_t> Alpha, const TPngRowSource& Rows);
void WriteRgbPng(TSink& Sink, unsigned Width, unsigned Height, const TPngRowSource& Rows);
void WriteRgbaPng(TSink& Sink, unsigned Width, unsigned Height, const TPngRowSource& Rows);
// The whole bitmap, as RGB.
void WriteRgbPng(TSink& Sink, const TBitmap& Bitmap);
