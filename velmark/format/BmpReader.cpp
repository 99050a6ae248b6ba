/*
 * Turns the bytes of a BMP file into a TImage whose rows run from the top down. The header fields
 * are read in file order and checked before any pixel memory is allocated, and Refuse throws on
 * the first one that does not fit. After that one loop serves all three depths, taking colours
 * from the table or from the pixel itself.
 */
#include "format/BmpReader.h"

#include <cstring>

#include "format/ByteReader.h"
#include "platform/Exception.h"

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t SmallestInfoHeader = 40;

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw Exception(name + " is not a BMP file that can be read back: " + why);
}

}  // namespace

TImage DecodeBmp(std::span<const std::uint8_t> Bytes, const std::string& Name) {
  // With at least 54 bytes present, the header reads below, which end at byte 50, cannot run out.
  if (Bytes.size() < FileHeaderSize + SmallestInfoHeader || Bytes[0] != 'B' || Bytes[1] != 'M')
    Refuse(Name, "no BMP header");
  TByteReader reader(Bytes, 10);
  const std::uint32_t pixelOffset = reader.U32();
  const std::uint32_t infoSize = reader.U32();
  const std::int32_t width = static_cast<std::int32_t>(reader.U32());
  const std::int32_t rawHeight = static_cast<std::int32_t>(reader.U32());
  reader.U16();  // planes
  const unsigned bits = reader.U16();
  const std::uint32_t compression = reader.U32();
  reader.Skip(12);
  std::uint32_t colorsUsed = reader.U32();
  if (infoSize < SmallestInfoHeader) Refuse(Name, "an info header of " + std::to_string(infoSize) + " bytes");
  if (bits != 8 && bits != 24 && bits != 32) Refuse(Name, std::to_string(bits) + " bits per pixel");
  if (compression != 0 && !(compression == 3 && bits == 32)) Refuse(Name, "compressed pixels");
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) Refuse(Name, "no pixels");
  const bool topDown = rawHeight < 0;
  const std::uint64_t height = static_cast<std::uint64_t>(topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight);

  // Width and height are both below 2^31 here, so rowSize * height fits 64 bits and the next check
  // cannot wrap. At 24 bits a width of 5 takes 15 bytes, padded to 16.
  const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) * bits / 8 + 3) & ~std::uint64_t{3};
  // Every row must be there before anything is allocated for it.
  if (pixelOffset > Bytes.size() || rowSize * height > Bytes.size() - pixelOffset)
    Refuse(Name, "its pixels end before " + std::to_string(width) + " x " + std::to_string(height) + " of them");

  // A pixel byte can name any of 256 entries; those the file does not define stay 0.
  std::uint32_t table[256] = {};
  if (bits == 8) {
    if (colorsUsed == 0 || colorsUsed > 256) colorsUsed = 256;
    // The table starts behind the info header, whose size varies, so its offset comes from
    // infoSize and not from the reader's position.
    TByteReader colors(Bytes, FileHeaderSize + infoSize);
    for (std::uint32_t i = 0; i < colorsUsed; ++i) {
      std::span<const std::uint8_t> bgr = colors.Bytes(4);
      table[i] = MakeColor(bgr[2], bgr[1], bgr[0]);
    }
  }

  TImage image;
  image.Width = static_cast<unsigned>(width);
  image.Height = static_cast<unsigned>(height);
  image.Pixels.resize(static_cast<std::size_t>(width) * height);
  image.Clear.assign(image.Pixels.size(), 0);
  const unsigned step = bits / 8;
  for (std::uint64_t row = 0; row < height; ++row) {
    // In a bottom-up file of height 3, file rows 0, 1, 2 go to picture rows 2, 1, 0.
    const std::uint64_t y = topDown ? row : height - 1 - row;
    const std::uint8_t* p = Bytes.data() + pixelOffset + row * rowSize;
    TColor* out = image.Pixels.data() + y * static_cast<std::uint64_t>(width);
    for (std::int32_t x = 0; x < width; ++x, p += step)
      out[x] = bits == 8 ? table[*p] : MakeColor(p[2], p[1], p[0]);
  }
  return image;
}
