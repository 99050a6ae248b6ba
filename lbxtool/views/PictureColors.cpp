/*
 * Draws a picture's frames once to learn which codes they use and whether background is left, and
 * derives from that the background's code and the palette of indexed images.
 */
#include "views/PictureColors.h"

#include <array>

#include "format/Picture.h"

TPictureColors PlanPictureColors(const TPicture& Picture, std::span<const std::uint8_t> Bytes,
                                 const std::string& Name) {
  TPictureColors plan;
  plan.Drawn = Picture.DrawnColors();
  TPictureCanvas canvas(Picture.Width, Picture.Height);
  // Without a branch a pixel: a drawn code marks its own place, background the
  // place 256 above it.
  std::array<std::uint8_t, 512> seen{};
  for (unsigned i = 0; i < Picture.FrameCount; ++i) {
    DrawPictureFrame(canvas, Picture, PictureFrame(Picture, Bytes, i, Name), i);
    for (unsigned y = 0; y < Picture.Height; ++y) {
      const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
      // The flag must be 0 or 1: drawn code 5 marks seen[5], while a background pixel whose code
      // reads 5 marks seen[261].
      for (std::size_t x = 0; x < codes.size(); ++x) seen[codes[x] | (drawn[x] ^ 1u) << 8] = 1;
    }
  }
  for (unsigned code = 0; code < 256; ++code) {
    plan.CodeUsed[code] = seen[code] != 0;
    plan.Background = plan.Background || seen[256 + code] != 0;
  }
  if (plan.Background) plan.TransparentCode = plan.LowestFreeCode();
  return plan;
}

int TPictureColors::LowestFreeCode() const {
  for (int code = 0; code < 256; ++code)
    if (!CodeUsed[code]) return code;
  return -1;
}

TIndexedPalette IndexedPalette(const TPictureColors& Colors, int Transparent) {
  TIndexedPalette palette{Colors.Drawn, {}};
  if (Transparent >= 0) {
    palette.Colors[Transparent] = BackgroundColor;
    // Alpha ends at the transparent code, so code 3 gives 255, 255, 255, 0; PNG takes palette
    // entries beyond the list as opaque.
    palette.Alpha.assign(static_cast<std::size_t>(Transparent) + 1, 255);
    palette.Alpha[Transparent] = 0;
  }
  return palette;
}
