// Picture entries as one BMP file per frame, each showing the picture as it
// stands after that frame: the colours of the codes drawn, magenta where no
// frame has drawn since the last reset.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Bmp.h"
#include "format/Picture.h"
#include "format/StringUtils.h"

namespace {

// The most BMP bytes one picture entry may write, all its frames together.
constexpr std::uint64_t MaxPictureOutput = std::uint64_t{1} << 30;

// Refuses a picture whose frames would write more than MaxPictureOutput, before any is written.
void CheckOutputBudget(const TPicture& picture, const TLBXFileContents& entry) {
  const std::uint64_t total = BmpFileSize(picture.Width, picture.Height) * picture.FrameCount;
  if (total > MaxPictureOutput)
    throw ELBXException("'" + entry.LBXFile->FileName + "' contains '" + entry.FileName + "' whose " +
                        std::to_string(picture.FrameCount) + " frames of " + std::to_string(picture.Width) + " x " +
                        std::to_string(picture.Height) + " pixels would write " + std::to_string(total) +
                        " bytes of BMP files, more than " + std::to_string(MaxPictureOutput));
}

void WriteFrame(TSink& sink, const TPictureCanvas& canvas, const TColorTable& drawnColors) {
  WriteBmp(sink, canvas.Width(), canvas.Height(), [&](unsigned y, std::span<std::uint8_t> bgr) {
    const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
    for (std::size_t x = 0; x < codes.size(); ++x) {
      const TColor c = drawn[x] ? drawnColors[codes[x]] : BackgroundColor;
      bgr[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
      bgr[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
      bgr[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
    }
  });
}

}  // namespace

void TLBXFileContents::SaveGraphicsAsBitmaps(const std::string& FileName) {
  const std::span<const std::uint8_t> bytes = BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  CheckOutputBudget(picture, *this);
  TPictureCanvas canvas(picture.Width, picture.Height);
  const TColorTable drawnColors = picture.DrawnColors();

  for (unsigned i = 0; i < picture.FrameCount; ++i) {
    DrawPictureFrame(canvas, picture, PictureFrame(picture, bytes, i, FileName), i);
    TOutputFile output(PieceFileName(FileName, i, 3, ".bmp"));
    WriteFrame(output.Sink(), canvas, drawnColors);
    output.Close();
  }
}
