/*
 * Streams a picture to a sink as an uncompressed 24-bit BMP: the header first, then one padded row
 * at a time. The bitmap overload only supplies a row callback to the general one, so the layout is
 * settled in one place. BmpFileSize uses the same RowSize as the writer.
 */
#include "format/Bmp.h"

#include <vector>

#include "platform/Bitmap.h"

namespace {

// Rounds up to a multiple of 4: width 5 has 15 pixel bytes, 18 after the addition, 16 after the
// mask.
std::uint64_t RowSize(std::uint64_t width) { return (width * 3 + 3) & ~std::uint64_t{3}; }

}  // namespace

std::uint64_t BmpFileSize(std::uint64_t Width, std::uint64_t Height) {
  return BmpHeaderSize + RowSize(Width) * Height;
}

void WriteBmp(TSink& Sink, unsigned Width, unsigned Height, const TBmpRowSource& Rows) {
  const std::uint32_t rowSize = static_cast<std::uint32_t>(RowSize(Width));
  const std::uint32_t imageSize = rowSize * Height;
  TByteWriter header;
  header.Tag("BM");
  header.U32(BmpHeaderSize + imageSize);
  header.U32(0);
  header.U32(BmpHeaderSize);
  header.U32(40);
  header.U32(Width);
  header.U32(Height);
  header.U16(1);
  header.U16(24);
  header.U32(0);
  header.U32(imageSize);
  header.U32(2835);
  header.U32(2835);
  header.U32(0);
  header.U32(0);
  Sink.Write(header.Bytes());

  // One buffer serves all rows; the callback sees only the pixel bytes, so the padding stays zero.
  std::vector<std::uint8_t> row(rowSize, 0);
  for (unsigned y = Height; y-- > 0;) {
    Rows(y, std::span<std::uint8_t>(row.data(), static_cast<std::size_t>(Width) * 3));
    Sink.Write(row);
  }
}

void WriteBmp(TSink& Sink, const TBitmap& Bitmap) {
  WriteBmp(Sink, static_cast<unsigned>(Bitmap.Width()), static_cast<unsigned>(Bitmap.Height()),
           [&](unsigned y, std::span<std::uint8_t> bgr) {
             for (int x = 0; x < Bitmap.Width(); ++x) {
               const TColor c = Bitmap.Pixel(x, static_cast<int>(y));
               bgr[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
               bgr[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
               bgr[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
             }
           });
}
