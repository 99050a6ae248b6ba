#include "FuzzSupport.h"
#include "format/Picture.h"

// Decodes every frame of a picture entry onto its canvas, as the exporter does,
// for pictures small enough to draw quickly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    const TPicture picture = DecodePicture(bytes);
    if (static_cast<unsigned long>(picture.Width) * picture.Height > 256 * 256) return;
    TPictureCanvas canvas(picture.Width, picture.Height);
    for (unsigned i = 0; i < picture.FrameCount; ++i)
      DrawPictureFrame(canvas, picture, PictureFrame(picture, bytes, i, "FUZZ_000.zungfx"), i);
  });
}
