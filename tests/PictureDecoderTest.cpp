// The picture exporter: frames coded by our own writer come back from velmark
// as BMP files pixel for pixel, and malformed pictures end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

#include "BmpFile.h"
#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TestSupport.h"
#include "format/ELBXException.h"
#include "format/Palette.h"
#include "format/Picture.h"
#include "platform/Bitmap.h"

namespace {

using namespace testsupport;
using testkit::CodeColumn;
using testkit::ColumnMode;
using testkit::FrameImage;
using testkit::kNotDrawn;
using testkit::PicturePalette;
using Palette = std::optional<PicturePalette>;

constexpr TColor kMagenta = MakeColor(255, 0, 255);
constexpr TColor kGreen = MakeColor(0, 255, 0);

using Image = BmpImage;

unsigned U32At(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24);
}

// The colour a code should show: the built-in colours, the picture's own palette
// over them (6-bit components, stray high bits dropped), and (160,160,180) drawn green.
TColor ExpectedColor(int code, const Palette& palette) {
  TColor color = MakeColor(DefaultPalette[code].Red, DefaultPalette[code].Green, DefaultPalette[code].Blue);
  if (palette && code >= static_cast<int>(palette->firstColor) &&
      code < static_cast<int>(palette->firstColor + palette->colors.size())) {
    const testkit::Rgb6 c = palette->colors[code - palette->firstColor];
    color = MakeColor((c.red & 63) * 4, (c.green & 63) * 4, (c.blue & 63) * 4);
  }
  return color == MakeColor(160, 160, 180) ? kGreen : color;
}

void DrawExpected(Image& image, const std::vector<CodeColumn>& columns, const Palette& palette) {
  for (int x = 0; x < image.width && x < static_cast<int>(columns.size()); ++x)
    for (int y = 0; y < image.height && y < static_cast<int>(columns[x].size()); ++y)
      if (columns[x][y] != kNotDrawn) image.At(x, y) = ExpectedColor(columns[x][y], palette);
}

// The picture after each frame: frame 0 and frames with reset flag 1 start from magenta.
std::vector<Image> ExpectedFrames(int width, int height, const Palette& palette, const std::vector<FrameImage>& frames) {
  std::vector<Image> result;
  Image image(width, height, kMagenta);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i == 0 || frames[i].resetFlag == 1) image = Image(width, height, kMagenta);
    DrawExpected(image, frames[i].columns, palette);
    result.push_back(image);
  }
  return result;
}

std::string Hex(TColor c) {
  char text[16];
  std::snprintf(text, sizeof text, "(%u,%u,%u)", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

::testing::AssertionResult SameImage(const Image& expected, const Image& actual) {
  if (expected.width != actual.width || expected.height != actual.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (expected.At(x, y) != actual.At(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << Hex(actual.At(x, y))
                                             << ", expected " << Hex(expected.At(x, y));
  return ::testing::AssertionSuccess();
}

std::string FrameFile(const TempDir& dir, int frame) {
  std::string number = std::to_string(frame);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  return dir / ("PICS_000_" + number + ".bmp");
}

// Puts the picture into PICS.LBX as its only entry and extracts it.
RunResult ExtractPicture(const TempDir& dir, const Bytes& picture) {
  testkit::WriteBytes(dir / "PICS.LBX", testkit::MakeLbx({picture}));
  return RunVelmark({"PICS.LBX"}, dir.Path());
}

void ExpectFrameFiles(const TempDir& dir, const std::vector<Image>& expected) {
  std::vector<std::string> names{"PICS.LBX"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    names.push_back(FrameFile(dir, static_cast<int>(i)).substr(dir.Path().size() + 1));
    if (FileExists(FrameFile(dir, static_cast<int>(i)))) {
      EXPECT_TRUE(SameImage(expected[i], ReadBmp(FrameFile(dir, static_cast<int>(i))))) << "frame " << i;
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ListFiles(dir.Path()), names);
}

// Colour codes for frames: stretches of one code, of mixed codes and of undrawn rows.
class CodeSource {
 public:
  CodeSource(unsigned seed, std::vector<int> codes) : random_(seed), codes_(std::move(codes)) {}

  CodeColumn Column(int length, int emptyPercent) {
    CodeColumn column;
    if (Below(100) < static_cast<unsigned>(emptyPercent)) return CodeColumn(length, kNotDrawn);
    while (static_cast<int>(column.size()) < length) {
      const unsigned kind = Below(3);
      const int stretch = 1 + static_cast<int>(Below(kind == 0 ? 12 : 4));
      const int same = Code();
      for (int i = 0; i < stretch && static_cast<int>(column.size()) < length; ++i)
        column.push_back(kind == 0 ? same : kind == 1 ? Code() : kNotDrawn);
    }
    return column;
  }

  std::vector<CodeColumn> Columns(int count, int length, int emptyPercent = 15) {
    std::vector<CodeColumn> columns;
    for (int x = 0; x < count; ++x) columns.push_back(Column(length, emptyPercent));
    return columns;
  }

 private:
  unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }
  int Code() { return codes_[Below(static_cast<unsigned>(codes_.size()))]; }
  std::minstd_rand random_;
  std::vector<int> codes_;
};

std::vector<int> CodeRange(int first, int last) {
  std::vector<int> codes;
  for (int c = first; c <= last; ++c) codes.push_back(c);
  return codes;
}

PicturePalette MakePalette(unsigned firstColor, unsigned count) {
  PicturePalette palette{firstColor, {}};
  for (unsigned j = 0; j < count; ++j)
    palette.colors.push_back({static_cast<std::uint8_t>(j % 64), static_cast<std::uint8_t>((j * 7) % 64),
                              static_cast<std::uint8_t>(63 - j % 64)});
  return palette;
}

struct RoundTripCase {
  const char* name;
  int width, height;
  Palette palette;
  std::vector<FrameImage> frames;
};

FrameImage Frame(unsigned reset, std::vector<CodeColumn> columns, ColumnMode mode = ColumnMode::Plain) {
  FrameImage frame;
  frame.resetFlag = reset;
  frame.columns = std::move(columns);
  frame.mode = mode;
  return frame;
}

std::vector<RoundTripCase> RoundTripCases() {
  CodeSource all(7, CodeRange(0, 255));
  std::vector<RoundTripCase> cases;

  cases.push_back({"no palette, 00 columns", 16, 12, std::nullopt,
                   {Frame(0, all.Columns(16, 12)), Frame(0, all.Columns(16, 12)), Frame(1, all.Columns(16, 12))}});

  const PicturePalette own = MakePalette(16, 40);  // mode 00 runs start at 56
  cases.push_back({"own palette, 00 columns", 14, 10, own,
                   {Frame(1, all.Columns(14, 10)), Frame(1, all.Columns(14, 10)), Frame(0, all.Columns(14, 10))}});

  const PicturePalette high = MakePalette(200, 56);  // mode 00 columns have no runs at all
  cases.push_back({"80 columns and a palette up to the last colour", 12, 9, high,
                   {Frame(0, all.Columns(12, 9), ColumnMode::Runs), Frame(0, all.Columns(12, 9), ColumnMode::Runs),
                    Frame(0, all.Columns(12, 9))}});

  RoundTripCase mixed{"00 and 80 columns side by side, empty columns both ways", 10, 8, own, {}};
  for (unsigned i = 0; i < 4; ++i) {
    FrameImage frame = Frame(i == 2, all.Columns(10, 8, 40));
    for (int x = 0; x < 10; ++x) frame.columnModes.push_back((x + i) % 2 ? ColumnMode::Runs : ColumnMode::Plain);
    frame.codeEmptyColumns = i % 2 == 1;
    mixed.frames.push_back(frame);
  }
  cases.push_back(mixed);

  CodeSource runs(11, {3, 3, 3, 240, 255, 128});
  cases.push_back({"runs across the bottom edge", 8, 6, std::nullopt,
                   {Frame(0, runs.Columns(8, 20, 0), ColumnMode::Runs), Frame(0, runs.Columns(8, 20, 0))}});

  cases.push_back({"frames with fewer and more columns than the width", 12, 7, std::nullopt,
                   {Frame(0, all.Columns(12, 7)), Frame(0, all.Columns(7, 7)), Frame(0, all.Columns(15, 7)),
                    Frame(1, all.Columns(5, 7)), Frame(0, all.Columns(0, 7))}});

  // Gaps of more than 255 rows need packets that only skip rows.
  CodeColumn tall(300, kNotDrawn);
  for (int y : {0, 1, 2, 280, 281, 299}) tall[y] = 40 + y % 7;
  cases.push_back({"rows skipped beyond 255", 2, 300, std::nullopt, {Frame(0, {tall, CodeColumn(300, kNotDrawn)})}});

  PicturePalette stray = MakePalette(250, 10);  // reaches past code 255; components above 63
  for (testkit::Rgb6& c : stray.colors) c.red = static_cast<std::uint8_t>(c.red | 0xC0);
  cases.push_back({"palette running past the last colour, components above 63", 10, 1, stray,
                   {Frame(0, testkit::ColumnsFromRows({{250, 251, 252, 253, 254, 255, 0, 1, 2, 3}}))}});
  return cases;
}

TEST(PictureExport, FramesComeBackPixelForPixel) {
  for (const RoundTripCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const RunResult run = ExtractPicture(dir, testkit::MakePicture(c.width, c.height, c.palette, c.frames));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectFrameFiles(dir, ExpectedFrames(c.width, c.height, c.palette, c.frames));
  }
}

// Special colours seen through an independent reader.
TEST(PictureExport, ColoursFollowThePaletteAndTheGreenRemapping) {
  TempDir dir;
  // Own palette for codes 230-233: (40,40,45) turns green, components above 63 lose their high bits,
  // and code 232 shows the colour the palette gives it.
  const PicturePalette palette{230, {{40, 40, 45}, {70, 10, 20}, {10, 20, 30}, {63, 63, 63}}};
  const Bytes withPalette =
      testkit::MakePicture(7, 1, palette, {Frame(0, testkit::ColumnsFromRows({{230, 231, 232, 233, 0, 7, kNotDrawn}}))});
  const Bytes without = testkit::MakePicture(3, 1, std::nullopt, {Frame(0, testkit::ColumnsFromRows({{232, 15, 168}}))});
  testkit::WriteBytes(dir / "PICS.LBX", testkit::MakeLbx({withPalette, without}));
  const RunResult run = RunVelmark({"PICS.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "for name in sys.argv[1:]:\n"
      "    im = Image.open(name).convert('RGB')\n"
      "    print(im.size[0], im.size[1], ' '.join('%d,%d,%d' % im.getpixel((x, 0)) for x in range(im.size[0])))\n";
  testkit::WriteBytes(dir / "pixels.py", testkit::FromText(script));
  int status = -1;
  const std::string out = Shell("/usr/bin/python3 " + dir / "pixels.py" + " " + dir / "PICS_000_000.bmp" + " " +
                                    dir / "PICS_001_000.bmp",
                                &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "7 1 0,255,0 24,40,80 40,80,120 252,252,252 0,0,0 124,116,112 255,0,255\n"
            "3 1 0,255,0 252,252,252 144,240,252\n");
}

// Columns coded by hand, to pin down how codes are read against the run threshold.
struct ColumnCase {
  const char* name;
  Palette palette;
  int height;
  Bytes columns;                   // the frame behind its reset flag
  std::vector<CodeColumn> expect;  // codes top to bottom per column
};

std::vector<ColumnCase> ColumnCases() {
  const int _ = kNotDrawn;
  CodeColumn run32(40, _);
  std::fill(run32.begin(), run32.begin() + 32, 12);
  return {
      {"without a palette 255 in a 00 column is a run of one", std::nullopt, 3,
       {0x00, 6, 4, 0, 5, 255, 7, 9}, {{5, 7, 9}}},
      {"first colour 0 and 256 colours: 00 columns have no runs", MakePalette(0, 256), 3,
       {0x00, 5, 3, 0, 250, 255, 7}, {{250, 255, 7}}},
      {"00 columns start runs at first colour + colour count", MakePalette(10, 20), 4,
       {0x00, 7, 5, 0, 29, 30, 8, 31, 9}, {{29, 8, 9, 9}}},
      {"80 columns: 224 is a run of one", MakePalette(0, 256), 4, {0x80, 6, 4, 1, 224, 9, 3, 4}, {{_, 9, 3, 4}}},
      {"80 columns: 255 is a run of 32", std::nullopt, 40, {0x80, 4, 2, 0, 255, 12}, {run32}},
      {"a run code in a packet's last byte takes its colour from behind the packet", std::nullopt, 12,
       {0x80, 8, 2, 0, 5, 230, 7, 1, 2, 6}, {{5, 7, 7, 7, 7, 7, 7, 7, _, _, 6, _}}},
      {"column lengths 0, 1 and 2 draw nothing", std::nullopt, 2,
       {0x00, 0, 0x00, 1, 0x33, 0x00, 2, 1, 0, 0x00, 3, 1, 1, 5}, {{_, _}, {_, _}, {_, _}, {_, 5}}},
      {"rows skipped to the bottom edge and beyond draw nothing", std::nullopt, 4,
       {0x00, 6, 1, 3, 5, 1, 1, 6, 0x00, 3, 1, 200, 7}, {{_, _, _, 5}, {_, _, _, _}}},
      {"later packets skip rows from the end of the one before", std::nullopt, 8,
       {0x80, 8, 2, 1, 226, 4, 2, 2, 225, 5}, {{_, 4, 4, 4, _, _, 5, 5}}},
      {"the column after an empty one is the next column", std::nullopt, 1, {0xFF, 0x00, 3, 1, 0, 9}, {{_}, {9}}},
      {"code 232 is drawn green", std::nullopt, 1, {0x00, 3, 1, 0, 232}, {{232}}},
  };
}

TEST(PictureExport, CodesAreReadAgainstTheColumnsRunThreshold) {
  for (const ColumnCase& c : ColumnCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Bytes frame{0};
    testkit::PutBytes(frame, c.columns);
    const int width = static_cast<int>(c.expect.size());
    const RunResult run = ExtractPicture(dir, testkit::MakePicture({static_cast<unsigned>(width),
                                                                     static_cast<unsigned>(c.height), c.palette, {frame}}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image expected(width, c.height, kMagenta);
    DrawExpected(expected, c.expect, c.palette);
    ExpectFrameFiles(dir, {expected});
  }
}

// Frames whose columns or packets need bytes beyond the frame's end: decoding of the
// frame stops there quietly, the frame is saved with what was drawn before that
// point, and the next frame's bytes are never taken for the missing ones.
TEST(PictureExport, DecodingStopsQuietlyWhereAFrameRunsOut) {
  const int _ = kNotDrawn;
  const struct {
    const char* name;
    Bytes frame;
    CodeColumn expect;
  } cases[] = {
      {"mode without a column length", {0, 0x00}, {_, _, _, _}},
      {"column length past the end", {0, 0x80, 200, 2, 0, 5, 6}, {5, 6, _, _}},
      {"code count past the end", {0, 0x00, 5, 9, 0, 5, 6, 7}, {5, 6, 7, _}},
      {"run code as the frame's last byte", {0, 0x80, 4, 2, 0, 5, 230}, {5, _, _, _}},
      {"packet header cut in two", {0, 0x80, 6, 1, 0, 5, 1}, {5, _, _, _}},
      {"run code as the last byte of the packet and of the frame", {0, 0x80, 5, 1, 0, 230}, {_, _, _, _}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The frame after it starts with 1, a valid colour code were it taken for one.
    const Bytes next{1, 0x80, 4, 2, 0, 9, 9};
    const RunResult run = ExtractPicture(dir, testkit::MakePicture({1, 4, std::nullopt, {c.frame, next}}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image first(1, 4, kMagenta), second(1, 4, kMagenta);
    DrawExpected(first, {c.expect}, std::nullopt);
    DrawExpected(second, {{9, 9, _, _}}, std::nullopt);
    ExpectFrameFiles(dir, {first, second});
  }
}

TEST(PictureExport, ShortFramesKeepOrResetThePicture) {
  const FrameImage a = Frame(1, {{1, 2}, {kNotDrawn, 3}});
  const FrameImage b = Frame(0, {{kNotDrawn, 4}, {5, kNotDrawn}});
  const Bytes codedA = testkit::EncodeFrame(a, 255), codedB = testkit::EncodeFrame(b, 255);
  // Frame 0 of one byte with reset flag 1; a frame of no bytes keeps the picture (it has no
  // reset flag, and the 1 that the frame before left in the buffer is not one); one byte with
  // reset flag 1 clears it; one byte with flag 0 keeps it.
  const std::vector<Bytes> frames{{1}, codedA, {}, {1}, codedB, {0}};
  Image background(2, 2, kMagenta), withA = background, withB = background;
  DrawExpected(withA, a.columns, std::nullopt);
  DrawExpected(withB, b.columns, std::nullopt);

  TempDir dir;
  const RunResult run = ExtractPicture(dir, testkit::MakePicture({2, 2, std::nullopt, frames}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectFrameFiles(dir, {background, withA, withA, background, withB, withB});
}

TEST(PictureExport, NoFramesNoFiles) {
  TempDir dir;
  const RunResult run = ExtractPicture(dir, testkit::MakePicture({4, 4, MakePalette(0, 16), {}}));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"PICS.LBX"});
}

// Frame numbers take at least three digits; the files go beside the archive.
TEST(PictureExport, FrameFilesAreNumberedBesideTheArchive) {
  TempDir dir;
  std::filesystem::create_directory(dir / "art");
  testkit::WriteBytes(dir / "art/PICS.LBX",
                      testkit::MakeLbx({testkit::MakePicture({1, 1, std::nullopt, std::vector<Bytes>(1001)})}));
  const RunResult run = RunVelmark({"art/PICS.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> files = ListFiles(dir / "art");
  EXPECT_EQ(files.size(), 1002u);
  for (const char* name : {"PICS_000_000.bmp", "PICS_000_009.bmp", "PICS_000_999.bmp", "PICS_000_1000.bmp"})
    EXPECT_TRUE(FileExists(dir / "art/" + name)) << name;
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{});
}

// A frame padded with bytes that would be refused as column modes: bytes behind the
// last column are never looked at.
Bytes PaddedFrame(const FrameImage& image, std::size_t size) {
  Bytes frame = testkit::EncodeFrame(image, 255);
  frame.resize(size, 0x40);
  return frame;
}

TEST(PictureExport, FramesUpTo65500BytesAreAccepted) {
  const FrameImage a = Frame(0, {{7, 8}, {9, 10}});
  const FrameImage b = Frame(1, {{11, 12}, {13, 14}});
  TempDir dir;
  const RunResult run = ExtractPicture(dir, testkit::MakePicture({2, 2, std::nullopt,
                                                                   {PaddedFrame(a, 65500), PaddedFrame(b, 65501)}}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Does not support encoded images larger than 65500 bytes, found image of size 65501\n"),
            std::string::npos)
      << run.err;
  ExpectFrameFiles(dir, ExpectedFrames(2, 2, std::nullopt, {a}));
}

// Failures end the run with the message; the frames before stay, the failing one is not saved.
TEST(PictureExport, MalformedFramesAreRefusedWithAMessage) {
  const FrameImage a = Frame(0, {{7, 8}, {9, 10}});
  const Bytes good = testkit::EncodeFrame(a, 255);

  Bytes unknownMode = testkit::MakePicture({2, 2, std::nullopt, {good, {0, 0x00, 3, 1, 0, 5, 0x40, 0}}});

  Bytes backwards = testkit::MakePicture({2, 2, std::nullopt, {good, {0, 0xFF}, {0, 0xFF}}});
  // Frame 0 takes two more bytes, and frame 1 ends where it used to start.
  const unsigned frame1Start = U32At(backwards, 22);
  testkit::PokeU32LE(backwards, 22, frame1Start + 2);
  testkit::PokeU32LE(backwards, 26, frame1Start);
  const std::string backwardsMessage = "Frame 1 of PICS_000.zungfx ends at offset " + std::to_string(frame1Start) +
                                       " before it starts at offset " + std::to_string(frame1Start + 2) + "\n";

  const struct {
    Bytes picture;
    std::string message;
  } cases[] = {{unknownMode, "Unrecognized RLE value\n"}, {backwards, backwardsMessage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const RunResult run = ExtractPicture(dir, c.picture);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    ExpectFrameFiles(dir, ExpectedFrames(2, 2, std::nullopt, {a}));
  }
}

// A damaged header can ask for a picture of up to 65535 x 65535 pixels; such a
// bitmap is refused with a message instead of taking all the memory there is.
TEST(PictureExport, PictureTooLargeForMemoryIsRefused) {
  Bytes huge = testkit::MakePicture({2, 2, std::nullopt, {{0, 0xFF, 0xFF}}});
  testkit::PokeU16LE(huge, 0, 65535);
  testkit::PokeU16LE(huge, 2, 65535);
  TempDir dir;
  const RunResult run = ExtractPicture(dir, huge);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Velmark: Cannot create a bitmap of 65535 x 65535 pixels: not enough memory\n");
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"PICS.LBX"});
}

// Broken pictures of every sort end with a message or quietly, never with a memory
// fault (Run fails the test on a sanitizer report).
TEST(PictureExport, MalformedPicturesEndCleanly) {
  const PicturePalette palette = MakePalette(16, 8);
  CodeSource codes(3, CodeRange(0, 255));
  const Bytes good = testkit::MakePicture(6, 5, palette,
                                          {Frame(0, codes.Columns(6, 5)), Frame(0, codes.Columns(6, 5), ColumnMode::Runs),
                                           Frame(1, codes.Columns(6, 5))});
  const std::size_t paletteInfo = good[14] | (good[15] << 8);

  std::vector<std::pair<std::string, Bytes>> archives;  // whole archive files
  auto add = [&](const std::string& name, const Bytes& picture) {
    archives.emplace_back(name, testkit::MakeLbx({picture}));
  };
  // The archive's table promises the whole entry; the file ends early.
  for (std::size_t cut : {paletteInfo + 4, paletteInfo + 12, good.size() / 2, good.size() - 1}) {
    Bytes archive = testkit::MakeLbx({good});
    archive.resize(archive.size() - good.size() + cut);
    archives.emplace_back("file cut at entry byte " + std::to_string(cut), archive);
  }
  {
    Bytes p = good;
    testkit::PokeU16LE(p, 14, 0xFFF0);
    add("palette info block past the entry", p);
    p = good;
    testkit::PokeU16LE(p, paletteInfo, 0xFFF0);
    add("palette data past the entry", p);
    p = good;
    testkit::PokeU16LE(p, paletteInfo + 2, 0xFFFF);
    testkit::PokeU16LE(p, paletteInfo + 4, 0xFFFF);
    add("first colour and colour count at their largest", p);
    p = good;
    testkit::PokeU16LE(p, paletteInfo + 2, 255);
    add("first colour 255 with 8 colours", p);
    p = good;
    testkit::PokeU32LE(p, 18, 0x7FFFFFF0);
    testkit::PokeU32LE(p, 22, 0x7FFFFFFA);
    add("first frame far past the entry", p);
    p = good;
    testkit::PokeU32LE(p, 22, 0xFFFFFFFF);
    add("frame offsets leaping up and back", p);
    p = good;
    testkit::PokeU16LE(p, 0, 0);
    testkit::PokeU16LE(p, 2, 0);
    add("no pixels at all", p);
  }
  {
    // Many frames in a short entry: frame 0 claims 60000 bytes beyond its end.
    const unsigned frameCount = 1000;
    Bytes p = testkit::MakePicture({4, 4, std::nullopt, std::vector<Bytes>(frameCount)});
    testkit::PokeU32LE(p, 22, static_cast<std::uint32_t>(p.size() + 60000));
    add("a thousand frames with the first beyond the data", p);
  }
  for (const Bytes& frame : std::vector<Bytes>{{0, 0x00, 255, 255, 0, 1, 2},
                                               {0, 0x80, 3, 255, 255, 230},
                                               {0, 0x80, 2, 1},
                                               {0, 0x00, 1},
                                               {0, 0x80}})
    add("frame running out: " + std::to_string(frame.size()) + " bytes", testkit::MakePicture({3, 300, palette, {frame}}));

  for (const auto& [name, archive] : archives) {
    SCOPED_TRACE(name);
    TempDir dir;
    testkit::WriteBytes(dir / "PICS.LBX", archive);
    const RunResult run = RunVelmark({"PICS.LBX"}, dir.Path());
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << " " << run.err;
  }
}

// The decoder straight on frames held in buffers of exactly their size, so that a
// read past a frame's end is a memory fault in the sanitizer build. Every prefix of
// a valid frame draws a part of what the whole frame draws and nothing else.
TPicture PictureWithThreshold(unsigned plainThreshold) {
  TPicture picture;
  picture.Colors = BuildColorTable();
  picture.PlainRunThreshold = plainThreshold;
  return picture;
}

TEST(FrameDecoder, PrefixesOfAFrameDrawPartOfIt) {
  const TPicture picture = PictureWithThreshold(255);
  CodeSource codes(5, CodeRange(0, 255));
  for (ColumnMode mode : {ColumnMode::Plain, ColumnMode::Runs}) {
    const Bytes whole = testkit::EncodeFrame(Frame(0, codes.Columns(6, 9, 10), mode), 255);
    TPictureCanvas full(6, 8);
    DrawPictureFrame(full, picture, whole, 0);

    for (std::size_t size = 1; size < whole.size(); ++size) {
      const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      TPictureCanvas part(6, 8);
      DrawPictureFrame(part, picture, prefix, 0);
      for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 6; ++x)
          if (part.DrawnRow(y)[x]) {
            ASSERT_TRUE(full.DrawnRow(y)[x]) << "prefix of " << size << " bytes at " << x << "," << y;
            ASSERT_EQ(part.CodeRow(y)[x], full.CodeRow(y)[x]) << "prefix of " << size << " bytes at " << x << "," << y;
          }
    }
  }
}

TEST(FrameDecoder, RandomBytesNeverReadPastTheFrame) {
  std::minstd_rand random(17);
  const std::uint8_t modes[] = {0x00, 0x80, 0xFF};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> frame(1 + random() % 24);
    for (std::uint8_t& byte : frame) byte = static_cast<std::uint8_t>(random());
    if (frame.size() > 1) frame[1] = modes[random() % 3];
    TPictureCanvas canvas(4, 6);
    try {
      DrawPictureFrame(canvas, PictureWithThreshold(static_cast<unsigned>(random() % 300)), frame, 0);
    } catch (const ELBXException& refused) {
      EXPECT_STREQ(refused.what(), "Unrecognized RLE value");
    }
  }
}

}  // namespace
