/*
 * Lays a picture's frames out in a grid, writes that as one PNG and describes each cell in JSON.
 * The size is checked first, then the grid and the background's code decide between an indexed and
 * an RGBA image. The PNG writer drives the rest: as it asks for rows, the frame loop advances and
 * a shared band buffer receives one row of cells. The JSON comes last, from the same grid.
 */
#include "views/PictureSheet.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "format/Picture.h"
#include "format/Png.h"
#include "format/StringUtils.h"
#include "views/PictureColors.h"
#include "platform/Exception.h"

TSheetGrid PlanSheetGrid(unsigned FrameWidth, unsigned FrameHeight, unsigned Frames) {
  TSheetGrid grid;
  if (Frames == 0 || FrameWidth == 0 || FrameHeight == 0) return grid;
  // A frame wider than MaxSheetWidth divides to 0 and still gets one column, and there are never
  // more columns than frames. The zero checks above keep the division and the clamp's bounds
  // valid.
  grid.Columns = std::clamp(MaxSheetWidth / FrameWidth, 1u, Frames);
  // Rounds up: 7 frames in 3 columns give (7 + 2) / 3 = 3 rows.
  grid.Rows = (Frames + grid.Columns - 1) / grid.Columns;
  grid.Width = grid.Columns * FrameWidth;
  grid.Height = grid.Rows * FrameHeight;
  return grid;
}

void CheckSheetSize(unsigned FrameWidth, unsigned FrameHeight, unsigned Frames, const std::string& Name) {
  if (Frames == 0 || FrameWidth == 0 || FrameHeight == 0)
    throw Exception("Cannot make a sprite sheet of " + Name + ": the picture has no frames or no pixels");
  const TSheetGrid grid = PlanSheetGrid(FrameWidth, FrameHeight, Frames);
  // Multiplied in 64 bits instead of using grid.Height, so a large product is compared unwrapped.
  if (static_cast<std::uint64_t>(grid.Width) * grid.Rows * FrameHeight > MaxSheetPixels)
    throw Exception("Cannot make a sprite sheet of " + Name + ": " + std::to_string(Frames) + " frames of " +
                    std::to_string(FrameWidth) + " x " + std::to_string(FrameHeight) +
                    " pixels are more than a sheet of " + std::to_string(MaxSheetPixels) + " pixels holds");
}

void WritePictureSheet(TSink& Png, TSink& Json, std::span<const std::uint8_t> Bytes, const std::string& Name,
                       const TSheetNames& Names, unsigned FrameMs) {
  const TPicture picture = DecodePicture(Bytes);
  CheckSheetSize(picture.Width, picture.Height, picture.FrameCount, Name);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  // Goes through all the frames before either sink is written, so a damaged frame raises its
  // exception with no partial output from here.
  const TPictureColors colors = PlanPictureColors(picture, Bytes, Name);
  TFrameLoop loop(picture, Bytes, Name);
  WritePictureSheet(Png, Json, picture, colors, loop, Name, Names, FrameMs);
}

namespace {

// The code the sheet's background and empty cells take, -1 when the sheet
// needs none, or -2 when it needs one and every code is drawn.
int SheetTransparentCode(const TPictureColors& Colors, const TSheetGrid& Grid, unsigned Frames) {
  // 7 frames in a 3 by 3 grid leave 2 empty cells, which need a background code even when the
  // frames themselves leave none. That is why the code is looked up anew and not taken from
  // TransparentCode, which is -1 in that case.
  const bool emptyCells = static_cast<std::uint64_t>(Grid.Columns) * Grid.Rows > Frames;
  if (!Colors.Background && !emptyCells) return -1;
  const int code = Colors.LowestFreeCode();
  return code >= 0 ? code : -2;
}

}  // namespace

void WritePictureSheet(TSink& Png, TSink& Json, const TPicture& Picture, const TPictureColors& Colors,
                       TFrameLoop& Loop, const std::string& Name, const TSheetNames& Names, unsigned FrameMs) {
  const TPicture& picture = Picture;
  CheckSheetSize(picture.Width, picture.Height, picture.FrameCount, Name);
  const TSheetGrid grid = PlanSheetGrid(picture.Width, picture.Height, picture.FrameCount);
  const TColorTable& colors = Colors.Drawn;
  // Indexed, a quarter of RGBA's bytes to deflate, when a code is free for the
  // background; RGBA when the frames draw every code and leave background.
  const int transparent = SheetTransparentCode(Colors, grid, picture.FrameCount);
  const bool indexed = transparent != -2;
  const unsigned depth = indexed ? 1 : 4;
  const std::uint8_t empty = static_cast<std::uint8_t>(std::max(transparent, 0));

  // One row of cells at a time: the loop draws the frames of that row, each
  // copied into its cell, as the PNG writer asks for the row's first line.
  std::vector<std::uint8_t> band(static_cast<std::size_t>(grid.Width) * picture.Height * depth);
  const std::size_t stride = static_cast<std::size_t>(grid.Width) * depth;
  Loop.Add([&](unsigned index, const TPictureCanvas& canvas) {
    const unsigned column = index % grid.Columns;
    for (unsigned y = 0; y < picture.Height; ++y) {
      const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
      std::uint8_t* out = band.data() + y * stride + static_cast<std::size_t>(column) * picture.Width * depth;
      if (indexed) {
        canvas.CodesOr(y, empty, {out, codes.size()});
        continue;
      }
      for (std::size_t x = 0; x < codes.size(); ++x, out += 4) {
        // Skipped pixels keep the zeros the band was filled with, which are transparent.
        if (!drawn[x]) continue;
        const TColor c = colors[codes[x]];
        out[0] = static_cast<std::uint8_t>(RedOf(c));
        out[1] = static_cast<std::uint8_t>(GreenOf(c));
        out[2] = static_cast<std::uint8_t>(BlueOf(c));
        out[3] = 255;
      }
    }
  });
  const TPngRowSource rows = [&](unsigned row, std::span<std::uint8_t> pixels) {
    const unsigned inBand = row % picture.Height;
    if (inBand == 0) {
      // Without this the unused cells of the last row would repeat the frames above them.
      std::fill(band.begin(), band.end(), indexed ? empty : 0);
      // With 7 frames in 3 columns, the third row of cells gives min(7, 9), so only the last frame
      // is drawn. Rows must be asked for in ascending order, as the band holds a single row of
      // cells.
      const unsigned upTo = std::min(picture.FrameCount, (row / picture.Height + 1) * grid.Columns);
      while (Loop.Drawn() < upTo && Loop.Next()) {
      }
    }
    std::copy_n(band.data() + inBand * stride, pixels.size(), pixels.begin());
  };
  if (indexed) {
    const TIndexedPalette palette = IndexedPalette(Colors, transparent);
    WriteIndexedPng(Png, grid.Width, grid.Height, palette.Colors, palette.Alpha, rows);
  } else {
    WriteRgbaPng(Png, grid.Width, grid.Height, rows);
  }

  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  for (unsigned i = 0; i < picture.FrameCount; ++i) {
    // The same split that places the pixels: in 3 columns, frame 4 sits at column 1, row 1.
    const unsigned x = (i % grid.Columns) * picture.Width, y = (i / grid.Columns) * picture.Height;
    nlohmann::ordered_json frame;
    frame["filename"] = Names.FrameStem + "_" + PadLeft(std::to_string(i), "0", 3);
    frame["frame"] = {{"x", x}, {"y", y}, {"w", picture.Width}, {"h", picture.Height}};
    frame["rotated"] = false;
    frame["trimmed"] = false;
    frame["spriteSourceSize"] = {{"x", 0}, {"y", 0}, {"w", picture.Width}, {"h", picture.Height}};
    frame["sourceSize"] = {{"w", picture.Width}, {"h", picture.Height}};
    frame["duration"] = FrameMs;
    frames.push_back(std::move(frame));
  }
  nlohmann::ordered_json document;
  document["frames"] = std::move(frames);
  document["meta"] = {{"app", "lbxtool"},
                      {"version", "1.0"},
                      {"image", Names.Image},
                      {"format", "RGBA8888"},
                      {"size", {{"w", grid.Width}, {"h", grid.Height}}},
                      {"scale", "1"}};
  Json.Write(document.dump(1) + "\n");
}
