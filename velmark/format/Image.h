// A picture read back from an image file: a colour per pixel, row by row from
// the top, and whether the pixel is transparent (only image files with an alpha
// channel have transparent pixels).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

struct TImage {
  unsigned Width = 0, Height = 0;
  std::vector<TColor> Pixels;          // Width * Height, row by row from the top
  std::vector<std::uint8_t> Clear;     // 1 where the pixel is transparent

  TColor At(unsigned x, unsigned y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  bool IsClear(unsigned x, unsigned y) const { return Clear[static_cast<std::size_t>(y) * Width + x] != 0; }
};
