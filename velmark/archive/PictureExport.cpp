// Picture entries as one BMP file per frame, each showing the picture as it
// stands after that frame: the colours of the codes drawn, magenta where no
// frame has drawn since the last reset.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Bmp.h"
#include "format/Picture.h"
#include "platform/Paths.h"

namespace {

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

void TLBXFileContents::SaveGraphicsAsBitmaps(const TOutputPlan& Plan, const std::string& Folder) {
  // Messages name the frame's entry by its output name, as it stands in Folder.
  const std::string name = Folder + ExtractFileName(FileName);
  const std::span<const std::uint8_t> bytes = BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  CheckPictureOutputBudget(*this, picture, TFileFormat::Bmp);
  TPictureCanvas canvas(picture.Width, picture.Height);
  const TColorTable drawnColors = picture.DrawnColors();

  // The plan holds a file per frame, in order.
  for (const TPlannedFile& file : Plan.Files) {
    const unsigned i = static_cast<unsigned>(file.Piece);
    DrawPictureFrame(canvas, picture, PictureFrame(picture, bytes, i, name), i);
    TOutputFile output(Folder + file.Name);
    WriteFrame(output.Sink(), canvas, drawnColors);
    output.Close();
  }
}
