// Picture entries as one BMP file per frame, each showing the picture as it
// stands after that frame: the colours of the codes drawn, magenta where no
// frame has drawn since the last reset.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "archive/PictureFiles.h"
#include "format/Bmp.h"
#include "platform/Paths.h"

void WriteFrameBmp(TSink& Sink, const TPictureCanvas& Canvas, const TColorTable& DrawnColors) {
  // Each code's bytes, blue, green, red and a spare, then the background's 256
  // times over: a pixel is one look-up at code + 256 * (not drawn), with no
  // branch, and one 4-byte store whose spare byte the next pixel overwrites.
  static_assert(std::endian::native == std::endian::little, "the stores put the word's low byte first");
  const auto word = [](TColor c) { return BlueOf(c) | GreenOf(c) << 8 | RedOf(c) << 16; };
  std::array<std::uint32_t, 512> bytes;
  for (unsigned i = 0; i < 256; ++i) bytes[i] = word(DrawnColors[i]);
  std::fill(bytes.begin() + 256, bytes.end(), word(BackgroundColor));
  WriteBmp(Sink, Canvas.Width(), Canvas.Height(), [&](unsigned y, std::span<std::uint8_t> bgr) {
    const std::uint8_t* __restrict codes = Canvas.CodeRow(y).data();
    const std::uint8_t* __restrict drawn = Canvas.DrawnRow(y).data();
    const std::uint32_t* __restrict table = bytes.data();
    std::uint8_t* __restrict out = bgr.data();
    const std::size_t width = Canvas.Width();
    const auto at = [&](std::size_t x) { return table[codes[x] | (drawn[x] ^ 1u) << 8]; };
    // The last pixel on its own: its spare byte would fall past the row.
    for (std::size_t x = 0; x + 1 < width; ++x) {
      const std::uint32_t pixel = at(x);
      std::memcpy(out + 3 * x, &pixel, 4);
    }
    if (width > 0) {
      const std::uint32_t pixel = at(width - 1);
      std::memcpy(out + 3 * (width - 1), &pixel, 3);
    }
  });
}

TFrameLoop::TFrameWriter PictureFrameFiles(const TOutputPlan& Frames, const std::string& Folder, TCanvasWriter Write) {
  std::vector<std::string> paths;  // by frame; "" for a frame without a file
  for (const TPlannedFile& file : Frames.Files) {
    if (file.Role != TFileRole::Frame || file.Piece < 0) continue;
    const auto frame = static_cast<std::size_t>(file.Piece);
    if (paths.size() <= frame) paths.resize(frame + 1);
    paths[frame] = Folder + file.Name;
  }
  return [paths = std::move(paths), write = std::move(Write)](unsigned index, const TPictureCanvas& canvas) {
    if (index >= paths.size() || paths[index].empty()) return;
    TOutputFile output(paths[index]);
    write(output.Sink(), canvas);
    output.Close();
  };
}

void TLBXFileContents::SaveGraphicsAsBitmaps(const TOutputPlan& Plan, const std::string& Folder) {
  // Messages name the frame's entry by its output name, as it stands in Folder.
  const std::span<const std::uint8_t> bytes = BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  CheckPictureOutputBudget(*this, picture, TFileFormat::Bmp);
  const TColorTable drawnColors = picture.DrawnColors();
  TFrameLoop loop(picture, bytes, Folder + ExtractFileName(FileName));
  loop.Add(PictureFrameFiles(Plan, Folder, [&](TSink& sink, const TPictureCanvas& canvas) {
    WriteFrameBmp(sink, canvas, drawnColors);
  }));
  loop.Finish();
}
