/*
 * Writes a picture's frames as PNG files in two passes over the same drawing code. The first pass
 * draws every frame to learn which of the 256 colour codes are used and whether background shows
 * through. From that, one format is chosen for all files: indexed with a spare code as
 * transparent, indexed without transparency, or RGBA when no code is spare. The second pass draws
 * the frames again and writes one file for each planned piece.
 */
#include "PicturePng.h"

#include <array>
#include <algorithm>
#include <vector>

#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Palette.h"
#include "format/Picture.h"
#include "format/Png.h"

namespace {

// Which codes the frames draw and whether any frame leaves background.
struct TCodeUse {
  std::array<bool, 256> Drawn{};
  bool Background = false;
};

// Looks at the canvas after each frame, so the result covers every frame of the picture and not
// just the planned files. Codes at pixels not drawn are ignored; those pixels only set Background.
TCodeUse SurveyFrames(const TPicture& picture, std::span<const std::uint8_t> bytes, const std::string& name) {
  TCodeUse use;
  TPictureCanvas canvas(picture.Width, picture.Height);
  for (unsigned i = 0; i < picture.FrameCount; ++i) {
    DrawPictureFrame(canvas, picture, PictureFrame(picture, bytes, i, name), i);
    for (unsigned y = 0; y < picture.Height; ++y) {
      const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
      for (std::size_t x = 0; x < codes.size(); ++x) {
        if (drawn[x])
          use.Drawn[codes[x]] = true;
        else
          use.Background = true;
      }
    }
  }
  return use;
}

// The lowest code no frame draws, or -1 when they draw every one.
int LowestUnusedCode(const TCodeUse& use) {
  // The lowest code keeps the alpha table in SavePictureAsPng short. If the frames draw 0, 1, 2
  // and 5, the answer is 3.
  for (int code = 0; code < 256; ++code)
    if (!use.Drawn[code]) return code;
  return -1;
}

}  // namespace

void SavePictureAsPng(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder) {
  const std::span<const std::uint8_t> bytes = Entry.BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  // Size and output budget are checked before a canvas is allocated from the picture's own
  // dimensions.
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  CheckPictureOutputBudget(Entry, picture, TFileFormat::Png);
  const TColorTable drawnColors = picture.DrawnColors();

  // First the frames are only looked at, to choose the transparent code.
  const TCodeUse use = SurveyFrames(picture, bytes, Entry.FileName);
  const int transparent = use.Background ? LowestUnusedCode(use) : -1;
  // True only when all 256 codes are drawn and background shows as well, which leaves no index to
  // stand for transparency.
  const bool rgba = use.Background && transparent < 0;

  TColorTable palette = drawnColors;
  std::vector<std::uint8_t> alpha;
  // PNG allows the transparency table to stop early and treats later palette entries as opaque.
  // With transparent = 3 the table is 255, 255, 255, 0.
  if (transparent >= 0) {
    palette[transparent] = BackgroundColor;
    alpha.assign(static_cast<std::size_t>(transparent) + 1, 255);
    alpha[transparent] = 0;
  }

  TPictureCanvas canvas(picture.Width, picture.Height);
  for (const TPlannedFile& file : Plan.Files) {
    // Piece is the frame's number, used both to find its data and to draw it.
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
          // Undrawn pixels get alpha 0 and drawn ones 255; there is no partial transparency.
          rgba[4 * x + 3] = drawn[x] ? 255 : 0;
        }
      });
    } else {
      // With transparent at -1 the survey met no background pixel, so the 0 merely keeps the cast
      // in range.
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
