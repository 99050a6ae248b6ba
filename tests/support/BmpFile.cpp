/*
 * Turns a BMP file held in memory into an image with row 0 at the top, throwing before the pixel
 * loop when the header or the claimed size does not fit the file.
 */
#include "BmpFile.h"

#include <stdexcept>

#include "TestSupport.h"

namespace testsupport {

BmpImage ReadBmp(const std::string& path) {
  const Bytes file = ReadBytes(path);
  auto u16 = [&](std::size_t at) { return unsigned(file.at(at)) | unsigned(file.at(at + 1)) << 8; };
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || u16(28) != 24 || u32(30) != 0)
    throw std::runtime_error(path + " is not a 24-bit uncompressed BMP");
  const int width = static_cast<int>(u32(18));
  const int height = static_cast<int>(u32(22));
  // Stored rows are rounded up to a multiple of four bytes: width 5 gives (15 + 3) & ~3 = 16.
  const std::size_t rowSize = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (width < 0 || height < 0 || u32(10) + rowSize * height > file.size())
    throw std::runtime_error(path + " has a bad size");
  BmpImage image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // The last stored row is the top one: with height 2, image row 0 comes from stored row 1.
    const std::size_t row = u32(10) + rowSize * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::size_t at = row + 3 * static_cast<std::size_t>(x);
      image.At(x, y) = file[at + 2] | (file[at + 1] << 8) | (std::uint32_t{file[at]} << 16);
    }
  }
  return image;
}

}  // namespace testsupport
