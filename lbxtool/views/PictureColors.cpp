#include "views/PictureColors.h"

#include "format/Picture.h"

TPictureColors PlanPictureColors(const TPicture& Picture, std::span<const std::uint8_t> Bytes,
                                 const std::string& Name) {
  TPictureColors plan;
  plan.Drawn = Picture.DrawnColors();
  TPictureCanvas canvas(Picture.Width, Picture.Height);
  for (unsigned i = 0; i < Picture.FrameCount; ++i) {
    DrawPictureFrame(canvas, Picture, PictureFrame(Picture, Bytes, i, Name), i);
    for (unsigned y = 0; y < Picture.Height; ++y) {
      const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
      for (std::size_t x = 0; x < codes.size(); ++x) {
        if (drawn[x])
          plan.CodeUsed[codes[x]] = true;
        else
          plan.Background = true;
      }
    }
  }
  if (plan.Background)
    for (int code = 0; code < 256 && plan.TransparentCode < 0; ++code)
      if (!plan.CodeUsed[code]) plan.TransparentCode = code;
  return plan;
}
