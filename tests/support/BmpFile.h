// Reading the 24-bit BMP files that velmark writes, for pixel checks in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An image with colours packed as 0x00BBGGRR (red in the lowest byte).
struct BmpImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // row by row from the top

  BmpImage() = default;
  BmpImage(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A 24-bit uncompressed BMP file:
//   0 "BM"   10 u32 offset of the pixels   18 i32 width   22 i32 height (positive: bottom row first)
//   28 u16 bits per pixel (24)   30 u32 compression (0); rows of blue, green, red padded to 4 bytes
// Throws std::runtime_error for anything else.
BmpImage ReadBmp(const std::string& path);

}  // namespace testsupport
