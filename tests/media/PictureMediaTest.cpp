// The animated GIF and the sprite sheet of pictures made in code, read back by
// Pillow and held pixel by pixel against the BMP frames velmark writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TestSupport.h"
#include "archive/OutputFile.h"
#include "views/PictureGif.h"
#include "views/PictureSheet.h"

namespace {

using namespace testsupport;
using testkit::kNotDrawn;
namespace fs = std::filesystem;

using Rows = std::vector<std::vector<int>>;

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rows run top to bottom and are turned into the columns the picture format stores; kNotDrawn
// leaves a pixel to the frames before. With a reset of 1 the frame starts from background instead,
// so nothing earlier shows through.
testkit::FrameImage Frame(const Rows& rows, unsigned reset = 0) {
  testkit::FrameImage frame;
  frame.resetFlag = reset;
  frame.columns = testkit::ColumnsFromRows(rows);
  return frame;
}

// An L shape, a dot added on top, then a reset to a single column: the
// background comes back in the third frame where the first two drew.
Bytes LayeredPicture() {
  Rows l(5, std::vector<int>(6, kNotDrawn)), dot = l, column = l;
  for (int y = 0; y < 5; ++y) l[y][0] = 30 + y;
  // This loop overwrites code 34 in the corner, leaving 30 to 33 down the edge. The palette below
  // sets three colours from 30, so 33 falls outside it. Code 0 counts as drawn here and must come
  // out opaque, not as background.
  for (int x = 0; x < 6; ++x) l[4][x] = 0;
  dot[1][3] = 1;
  for (int y = 0; y < 5; ++y) column[y][5] = 200;
  const testkit::PicturePalette palette{30, {{63, 0, 0}, {0, 63, 0}, {40, 40, 45}}};
  return testkit::MakePicture(6, 5, palette, {Frame(l), Frame(dot), Frame(column, 1)});
}

// All 256 codes drawn, the last row left as background: no code is free.
Bytes EveryCodePicture() {
  Rows all(17, std::vector<int>(16, kNotDrawn));
  // Code 37 lands at row 2, column 5. The codes fill rows 0 to 15 and row 16 stays kNotDrawn. The
  // second frame draws nothing and has no reset, so it shows the first one again.
  for (int code = 0; code < 256; ++code) all[code / 16][code % 16] = code;
  return testkit::MakePicture(16, 17, std::nullopt, {Frame(all), Frame(Rows(17, std::vector<int>(16, kNotDrawn)))});
}

// Every pixel drawn in every frame: nothing transparent.
Bytes SolidPicture() {
  Rows a(3, std::vector<int>(4, 7)), b(3, std::vector<int>(4, 9));
  b[1][2] = 0;
  return testkit::MakePicture(4, 3, std::nullopt, {Frame(a), Frame(b, 1)});
}

// A square that moves across 48 x 32 pixels in 8 frames, each starting afresh.
Bytes MovingSquare() {
  std::vector<testkit::FrameImage> frames;
  for (int i = 0; i < 8; ++i) {
    Rows rows(32, std::vector<int>(48, kNotDrawn));
    // Frame i covers columns 4i to 4i + 11, the last one ending at column 39 of 48. Neighbouring
    // squares overlap by eight columns, and the reset has to uncover the four left behind.
    for (int y = 10; y < 20; ++y)
      for (int x = 4 * i; x < 4 * i + 12; ++x) rows[y][x] = 16 + i;
    frames.push_back(Frame(rows, i > 0 ? 1 : 0));
  }
  return testkit::MakePicture(48, 32, std::nullopt, frames);
}

// Frames must equal what Make produces, since the BMP names and the expected lines are built from
// it. The tests also compare Name with "every_code" and "solid" to choose what they expect, so
// renaming a case changes its expectations.
struct TPictureCase {
  const char* Name;
  Bytes (*Make)();
  unsigned Frames;
};

const TPictureCase PictureCases[] = {
    {"layered", LayeredPicture, 3},
    {"every_code", EveryCodePicture, 2},
    {"solid", SolidPicture, 2},
    {"moving", MovingSquare, 8},
};

// The BMP frames velmark writes of the picture, as P_000_NNN.bmp in Folder.
std::vector<std::string> BmpFrames(const TempDir& folder, const Bytes& picture, unsigned frames) {
  testkit::WriteBytes(folder / "P.LBX", testkit::MakeLbx({picture}));
  const RunResult run = RunVelmark({"P.LBX"}, folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> names;
  for (unsigned i = 0; i < frames; ++i) {
    std::ostringstream name;
    name << folder.Path() << "/P_000_" << std::setw(3) << std::setfill('0') << i << ".bmp";
    names.push_back(name.str());
  }
  return names;
}

// Each argument goes between single quotes, so none may contain one. Python's errors are folded
// into the output, which puts them in the failure message and in the text the caller compares.
std::string Checker(const std::vector<std::string>& args) {
  std::string command = "/usr/bin/python3 " MEDIA_TEST_DIR "/check_picture_files.py";
  for (const std::string& arg : args) command += " '" + arg + "'";
  int status = 0;
  const std::string out = Shell(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

std::string AllOk(unsigned frames) {
  std::string lines;
  for (unsigned i = 0; i < frames; ++i) lines += "ok\n";
  return lines;
}

TEST(PictureGif, EveryFrameShowsTheBmpPixelsWithTheBackgroundTransparentAndLoopsForever) {
  for (const TPictureCase& c : PictureCases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const Bytes picture = c.Make();
    const std::vector<std::string> bmps = BmpFrames(dir, picture, c.Frames);
    TOutputFile gif(dir / "P.gif");
    WritePictureGif(gif.Sink(), picture, "P_000", GifDelayFromMs(100));
    gif.Close();
    const std::string out = Checker(std::vector<std::string>{"gif", dir / "P.gif"} + bmps);
    // "every_code" has background but no index left to stand for it, and "solid" never shows
    // background.
    const bool transparent = std::string(c.Name) != "every_code" && std::string(c.Name) != "solid";
    EXPECT_EQ(out, "frames=" + std::to_string(c.Frames) + " loop=0 duration=100 transparent=" +
                       (transparent ? "True" : "False") + "\n" + AllOk(c.Frames));
  }
}

TEST(PictureGif, FrameDelayComesFromMillisecondsInHundredths) {
  EXPECT_EQ(GifDelayFromMs(100), 10u);
  EXPECT_EQ(GifDelayFromMs(70), 7u);
  EXPECT_EQ(GifDelayFromMs(74), 7u);
  EXPECT_EQ(GifDelayFromMs(75), 8u);
  // 1 ms is a tenth of a hundredth and would round to 0, yet it gives 1.
  EXPECT_EQ(GifDelayFromMs(1), 1u);
  TempDir dir;
  TOutputFile gif(dir / "P.gif");
  WritePictureGif(gif.Sink(), SolidPicture(), "P_000", GifDelayFromMs(250));
  gif.Close();
  EXPECT_EQ(Checker({"gif", dir / "P.gif"}), "frames=2 loop=0 duration=250 transparent=False\n");
}

TEST(PictureGif, PictureWithoutFramesIsRefusedBeforeAnyByte) {
  testkit::PictureLayout layout;
  layout.width = 4;
  layout.height = 4;
  TMemorySink sink;
  EXPECT_THROW(WritePictureGif(sink, testkit::MakePicture(layout), "P_000", 10), std::exception);
  EXPECT_TRUE(sink.Data.empty());
}

TEST(PictureSheet, JsonRectanglesCutOutExactlyTheBmpFrames) {
  for (const TPictureCase& c : PictureCases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const Bytes picture = c.Make();
    const std::vector<std::string> bmps = BmpFrames(dir, picture, c.Frames);
    TOutputFile png(dir / "P_000.png"), json(dir / "P_000.json");
    WritePictureSheet(png.Sink(), json.Sink(), picture, "P_000", {"P_000.png", "P_000"}, 100);
    png.Close();
    json.Close();
    const std::string out = Checker(std::vector<std::string>{"sheet", dir / "P_000.png", dir / "P_000.json"} + bmps);
    EXPECT_EQ(out.substr(out.find('\n') + 1), AllOk(c.Frames));
    // Indexed with a transparent code, RGBA where every code is drawn and background is left.
    const std::string mode = std::string(c.Name) == "every_code" ? "RGBA" : "P";
    // The length is the mode plus six: "mode=" and the space after it. The space keeps a longer
    // mode that merely begins with P from passing.
    EXPECT_EQ(out.substr(0, mode.size() + 6), "mode=" + mode + " ");

    const nlohmann::json doc = nlohmann::json::parse(ReadText(dir / "P_000.json"));
    EXPECT_EQ(doc["meta"]["image"], "P_000.png");
    EXPECT_EQ(doc["meta"]["app"], "lbxtool");
    EXPECT_EQ(doc["meta"]["scale"], "1");
    // Stops here on a wrong count, because indexing a const json array past its end is undefined.
    // Every case has at least two frames, so index 1 exists.
    ASSERT_EQ(doc["frames"].size(), c.Frames);
    EXPECT_EQ(doc["frames"][1]["filename"], "P_000_001");
    EXPECT_EQ(doc["frames"][1]["duration"], 100);
    EXPECT_EQ(doc["frames"][1]["rotated"], false);
    EXPECT_EQ(doc["frames"][1]["trimmed"], false);
    EXPECT_EQ(doc["frames"][1]["sourceSize"], doc["frames"][0]["sourceSize"]);
  }
}

TEST(PictureSheet, GridIsAsWideAsFitsIn4096Pixels) {
  struct {
    unsigned width, height, frames, columns, rows;
  } cases[] = {
      {48, 32, 8, 8, 1},       // all in one row
      {1000, 10, 9, 4, 3},     // four fit in 4096
      {4096, 2, 3, 1, 3},      // exactly one fits
      {5000, 2, 3, 1, 3},      // wider than the limit: one column
      {1, 1, 5000, 4096, 2},   // a row holds 4096
  };
  // Columns are 4096 / width, at least 1 and at most the frame count; rows are frames / columns
  // rounded up. Width 1000 with 9 frames gives 4 columns and 3 rows, a sheet 4000 wide whose last
  // row holds one frame.
  for (const auto& c : cases) {
    const TSheetGrid grid = PlanSheetGrid(c.width, c.height, c.frames);
    EXPECT_EQ(grid.Columns, c.columns) << c.width << " x " << c.height;
    EXPECT_EQ(grid.Rows, c.rows) << c.width << " x " << c.height;
    EXPECT_EQ(grid.Width, c.columns * c.width);
    EXPECT_EQ(grid.Height, c.rows * c.height);
  }
}

TEST(PictureSheet, SheetOverItsPixelLimitIsRefusedBeforeAnyByte) {
  // 4000 frames of 64 x 512: 64 in a row, 63 rows of 512 pixels, over 2^26 pixels.
  testkit::PictureLayout layout;
  layout.width = 64;
  layout.height = 512;
  // Frames of one byte keep the entry small, while its sheet would be 4096 x 32256, or 132,120,576
  // pixels against 67,108,864.
  layout.frames.assign(4000, testkit::Bytes{0});
  TMemorySink png, json;
  try {
    WritePictureSheet(png, json, testkit::MakePicture(layout), "P_000", {"P_000.png", "P_000"}, 100);
    ADD_FAILURE() << "not refused";
  } catch (const std::exception& refused) {
    // Any std::exception ends up here, running out of memory included; the entry's name in the
    // text tells the refusal apart.
    EXPECT_NE(std::string(refused.what()).find("P_000"), std::string::npos) << refused.what();
  }
  EXPECT_TRUE(png.Data.empty());
  EXPECT_TRUE(json.Data.empty());
}

}  // namespace
