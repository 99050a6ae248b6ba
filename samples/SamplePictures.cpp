// PICTURES.LBX: an animated picture with a palette of its own (a ball bouncing
// along the ground under a growing bar) and a still picture in the built-in
// colours (a house in a meadow).
#include <optional>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "Samples.h"

namespace {

using testkit::kNotDrawn;
using Rows = std::vector<std::vector<int>>;

constexpr int kBallWidth = 48;
constexpr int kBallHeight = 32;
constexpr int kBallFrames = 8;
constexpr int kGroundRow = 28;

// The animation's own colours, codes 16 to 21.
constexpr int kGround = 16, kBallDark = 17, kBallLight = 18, kBar = 19, kShine = 20, kGrass = 21;
const testkit::PicturePalette kBallPalette{
    16, {{30, 20, 10}, {50, 5, 5}, {63, 30, 20}, {10, 40, 63}, {63, 63, 50}, {10, 45, 10}}};

Rows Blank(int width, int height) { return Rows(height, std::vector<int>(width, kNotDrawn)); }

void FillRect(Rows& rows, int left, int top, int right, int bottom, int code) {
  for (int y = top; y < bottom && y < static_cast<int>(rows.size()); ++y)
    for (int x = left; x < right && x < static_cast<int>(rows[y].size()); ++x) rows[y][x] = code;
}

void DrawBall(Rows& rows, int centreX, int centreY, int radius) {
  for (int y = centreY - radius; y <= centreY + radius; ++y)
    for (int x = centreX - radius; x <= centreX + radius; ++x) {
      const int dx = x - centreX, dy = y - centreY;
      if (dx * dx + dy * dy > radius * radius || y < 0 || x < 0) continue;
      if (y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[y].size())) continue;
      rows[y][x] = (dx + dy < -radius / 2) ? kShine : (dx + dy < radius / 2 ? kBallLight : kBallDark);
    }
}

// Frames with an even number start afresh and draw the whole scene; the odd ones
// only lengthen the bar over what the frame before left.
testkit::FrameImage BallFrame(int frame) {
  static const int kHeights[kBallFrames] = {2, 8, 12, 14, 14, 12, 8, 2};
  const int barLength = 6 * (frame + 1);
  Rows rows = Blank(kBallWidth, kBallHeight);
  testkit::FrameImage image;
  if (frame % 2 == 0) {
    image.resetFlag = 1;
    FillRect(rows, 0, kGroundRow, kBallWidth, kGroundRow + 1, kGrass);
    FillRect(rows, 0, kGroundRow + 1, kBallWidth, kBallHeight, kGround);
    DrawBall(rows, 4 + 5 * frame, kGroundRow - 4 - kHeights[frame], 4);
    FillRect(rows, 0, 1, barLength, 3, kBar);
  } else {
    FillRect(rows, barLength - 6, 1, barLength, 3, kBar);
  }
  image.columns = testkit::ColumnsFromRows(rows);
  // Alternate the two column forms so both show up in the sample.
  for (int x = 0; x < kBallWidth; ++x)
    image.columnModes.push_back(x % 2 ? testkit::ColumnMode::Runs : testkit::ColumnMode::Plain);
  return image;
}

// Built-in colour codes of the still picture.
constexpr int kSky = 168, kSun = 210, kMeadow = 216, kWall = 176, kRoof = 165, kDoor = 187, kWindow = 222;

testkit::FrameImage HouseFrame() {
  Rows rows = Blank(40, 30);
  FillRect(rows, 0, 0, 40, 20, kSky);
  FillRect(rows, 31, 2, 37, 8, kSun);
  FillRect(rows, 0, 20, 40, 30, kMeadow);
  for (int y = 0; y < 6; ++y) FillRect(rows, 14 - y, 8 + y, 26 + y, 9 + y, kRoof);
  FillRect(rows, 10, 14, 30, 26, kWall);
  FillRect(rows, 18, 19, 22, 26, kDoor);
  FillRect(rows, 12, 16, 16, 19, kWindow);
  FillRect(rows, 24, 16, 28, 19, kWindow);
  testkit::FrameImage image;
  image.columns = testkit::ColumnsFromRows(rows);
  return image;
}

}  // namespace

void MakeSamplePictures(const std::string& folder) {
  std::vector<testkit::FrameImage> ballFrames;
  for (int frame = 0; frame < kBallFrames; ++frame) ballFrames.push_back(BallFrame(frame));
  const testkit::Bytes ball = testkit::MakePicture(kBallWidth, kBallHeight, kBallPalette, ballFrames);
  const testkit::Bytes house = testkit::MakePicture(40, 30, std::nullopt, {HouseFrame()});
  testkit::WriteBytes(folder + "/PICTURES.LBX", testkit::MakeLbx({ball, house}));
}
