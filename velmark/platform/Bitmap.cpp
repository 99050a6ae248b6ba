/*
 * Keeps the pixels in one row-by-row array that is rebuilt on a resize, while single-pixel access
 * outside the bounds has no effect or reads white.
 */
#include "Bitmap.h"

#include <algorithm>

#include "Exception.h"

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The product is taken in 64 bits, where two int sizes times 4 bytes still fit; 16384 x 16384 is
  // exactly the limit and passes.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * sizeof(TColor) > MaxBitmapBytes)
    throw Exception("Cannot create a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels: not enough memory");
  std::vector<TColor> resized(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clWhite);
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      resized[static_cast<std::size_t>(y) * width + x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // The size members change last, since the copy still indexes old rows by width_.
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (Inside(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
}

TColor TBitmap::Pixel(int x, int y) const {
  return Inside(x, y) ? pixels_[static_cast<std::size_t>(y) * width_ + x] : clWhite;
}

void TBitmap::Fill(TColor color) { std::fill(pixels_.begin(), pixels_.end(), color); }
