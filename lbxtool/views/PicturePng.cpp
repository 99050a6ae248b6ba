/*
 * Writes one canvas as a PNG: indexed when a code is free for background or none is needed, RGBA
 * otherwise.
 */
#include "views/PicturePng.h"

#include <algorithm>
#include <vector>

#include "format/Palette.h"
#include "format/Picture.h"
#include "format/Png.h"
#include "views/PictureColors.h"

void WriteFramePng(TSink& Sink, const TPictureCanvas& Canvas, const TPictureColors& Colors) {
  const TColorTable& drawnColors = Colors.Drawn;
  const int transparent = Colors.TransparentCode;
  if (Colors.NoFreeCode()) {
    WriteRgbaPng(Sink, Canvas.Width(), Canvas.Height(), [&](unsigned y, std::span<std::uint8_t> rgba) {
      const std::span<const std::uint8_t> codes = Canvas.CodeRow(y), drawn = Canvas.DrawnRow(y);
      for (std::size_t x = 0; x < codes.size(); ++x) {
        // Undrawn pixels get magenta with alpha 0, so a viewer that ignores alpha still shows the
        // background of the BMP.
        const TColor c = drawn[x] ? drawnColors[codes[x]] : BackgroundColor;
        rgba[4 * x] = static_cast<std::uint8_t>(RedOf(c));
        rgba[4 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
        rgba[4 * x + 2] = static_cast<std::uint8_t>(BlueOf(c));
        rgba[4 * x + 3] = drawn[x] ? 255 : 0;
      }
    });
    return;
  }
  const TIndexedPalette palette = IndexedPalette(Colors, transparent);
  // No transparent code at this point means the plan found no background, so index 0 merely fills
  // the argument and no pixel takes it.
  const std::uint8_t background = static_cast<std::uint8_t>(std::max(transparent, 0));
  WriteIndexedPng(Sink, Canvas.Width(), Canvas.Height(), palette.Colors, palette.Alpha,
                  [&](unsigned y, std::span<std::uint8_t> indexes) { Canvas.CodesOr(y, background, indexes); });
}
