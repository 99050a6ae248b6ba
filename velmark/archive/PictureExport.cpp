// Picture entries as one BMP file per frame, each showing the picture as it
// stands after that frame: the colours of the codes drawn, magenta where no
// frame has drawn since the last reset.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "archive/PictureFiles.h"
#include "format/Bmp.h"
#include "platform/Paths.h"

void WriteFrameBmp(TSink& Sink, const TPictureCanvas& Canvas, const TColorTable& DrawnColors) {
  WriteBmp(Sink, Canvas.Width(), Canvas.Height(), [&](unsigned y, std::span<std::uint8_t> bgr) {
    const std::span<const std::uint8_t> codes = Canvas.CodeRow(y), drawn = Canvas.DrawnRow(y);
    for (std::size_t x = 0; x < codes.size(); ++x) {
      const TColor c = drawn[x] ? DrawnColors[codes[x]] : BackgroundColor;
      bgr[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
      bgr[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
      bgr[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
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
