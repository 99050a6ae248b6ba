#include "Bitmap.h"

#include <algorithm>

#include "Exception.h"
#include "Streams.h"

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3 > MaxBitmapBytes)
    throw Exception("Cannot create a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels: not enough memory");
  std::vector<TColor> resized(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clWhite);
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      resized[static_cast<std::size_t>(y) * width + x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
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

// BMP file, 24 bits per pixel, little-endian:
//   0  "BM", u32 file size, u32 0, u32 54 (offset of the pixels)
//   14 BITMAPINFOHEADER: u32 40, i32 width, i32 height (positive: bottom row first),
//      u16 1 plane, u16 24 bits, u32 0 (no compression), u32 image size,
//      i32 2835, i32 2835 (72 dpi), u32 0, u32 0
//   54 rows from the bottom up, each pixel blue, green, red, each row padded to 4 bytes
void TBitmap::SaveToFile(const std::string& fileName) const {
  const std::uint32_t rowSize = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(height_);
  std::vector<std::uint8_t> file;
  file.reserve(54 + imageSize);
  auto put16 = [&](std::uint32_t v) { file.push_back(v & 0xFF); file.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };

  file.push_back('B');
  file.push_back('M');
  put32(54 + imageSize);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width_));
  put32(static_cast<std::uint32_t>(height_));
  put16(1);
  put16(24);
  put32(0);
  put32(imageSize);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      TColor c = pixels_[static_cast<std::size_t>(y) * width_ + x];
      file.push_back(static_cast<std::uint8_t>(BlueOf(c)));
      file.push_back(static_cast<std::uint8_t>(GreenOf(c)));
      file.push_back(static_cast<std::uint8_t>(RedOf(c)));
    }
    file.resize(file.size() + (rowSize - static_cast<std::uint32_t>(width_) * 3), 0);
  }

  TFileStream out(fileName, TFileMode::Create);
  out.WriteBuffer(file.data(), file.size());
}
