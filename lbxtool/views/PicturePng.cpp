#include "views/PicturePng.h"

#include <algorithm>
#include <vector>

#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Palette.h"
#include "format/Picture.h"
#include "format/Png.h"
#include "views/PictureColors.h"

void SavePictureAsPng(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder) {
  const std::span<const std::uint8_t> bytes = Entry.BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  CheckPictureOutputBudget(Entry, picture, TFileFormat::Png);
  // First the frames are only looked at, to choose the transparent code.
  const TPictureColors colors = PlanPictureColors(picture, bytes, Entry.FileName);
  const TColorTable& drawnColors = colors.Drawn;
  const int transparent = colors.TransparentCode;
  const bool rgba = colors.NoFreeCode();

  TColorTable palette = drawnColors;
  std::vector<std::uint8_t> alpha;
  if (transparent >= 0) {
    palette[transparent] = BackgroundColor;
    alpha.assign(static_cast<std::size_t>(transparent) + 1, 255);
    alpha[transparent] = 0;
  }

  TPictureCanvas canvas(picture.Width, picture.Height);
  for (const TPlannedFile& file : Plan.Files) {
    const unsigned i = static_cast<unsigned>(file.Piece);
    DrawPictureFrame(canvas, picture, PictureFrame(picture, bytes, i, Entry.FileName), i);
    TOutputFile output(Folder + file.Name);
    if (rgba) {
      WriteRgbaPng(output.Sink(), picture.Width, picture.Height, [&](unsigned y, std::span<std::uint8_t> rgba) {
        const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
        for (std::size_t x = 0; x < codes.size(); ++x) {
          const TColor c = drawn[x] ? drawnColors[codes[x]] : BackgroundColor;
          rgba[4 * x] = static_cast<std::uint8_t>(RedOf(c));
          rgba[4 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
          rgba[4 * x + 2] = static_cast<std::uint8_t>(BlueOf(c));
          rgba[4 * x + 3] = drawn[x] ? 255 : 0;
        }
      });
    } else {
      const std::uint8_t background = static_cast<std::uint8_t>(std::max(transparent, 0));
      WriteIndexedPng(output.Sink(), picture.Width, picture.Height, palette, alpha,
                      [&](unsigned y, std::span<std::uint8_t> indexes) {
                        const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
                        for (std::size_t x = 0; x < codes.size(); ++x) indexes[x] = drawn[x] ? codes[x] : background;
                      });
    }
    output.Close();
  }
}
