/*
 * Decodes a PNG from memory with libpng's simplified interface in two steps, first the header and
 * then the pixels, and splits the result into a colour and a transparency flag per pixel.
 */
#include "format/PngReader.h"

#include <png.h>

#include <memory>
#include <vector>

#include "platform/Exception.h"

TImage DecodePng(std::span<const std::uint8_t> Bytes, const std::string& Name) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // Frees what libpng holds for the image on every path.
  auto release = [](png_image* image) { png_image_free(image); };
  std::unique_ptr<png_image, decltype(release)> guard(&png, release);

  if (!png_image_begin_read_from_memory(&png, Bytes.data(), Bytes.size()))
    throw Exception(Name + " is not a PNG file that can be read back: " + png.message);
  // Set between the two steps: the first fills in the file's own format, and the second converts
  // to the one found here.
  png.format = PNG_FORMAT_RGBA;
  // Computed in 64 bits and checked before the buffer is allocated, since the size comes from the
  // file.
  const std::uint64_t bytes = static_cast<std::uint64_t>(png.width) * png.height * 4;
  if (bytes > MaxBitmapBytes)
    throw Exception(Name + " holds " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    " pixels, more than a 32-bit program could hold");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(bytes));
  // A row stride of 0 means rows packed without gaps, which the 4 * i below relies on.
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
    throw Exception(Name + " is not a PNG file that can be read back: " + png.message);

  TImage image;
  image.Width = png.width;
  image.Height = png.height;
  const std::size_t count = static_cast<std::size_t>(png.width) * png.height;
  image.Pixels.resize(count);
  image.Clear.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    image.Pixels[i] = MakeColor(p[0], p[1], p[2]);
    image.Clear[i] = p[3] == 0 ? 1 : 0;
  }
  return image;
}
