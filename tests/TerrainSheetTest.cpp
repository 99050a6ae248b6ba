// The terrain tile set as the user sees it: velmark run on a TERRAIN.LBX whose
// first entry holds tiles, writing one BMP per tile and the numbered sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "BmpFile.h"
#include "LbxWriter.h"
#include "TerrainWriter.h"
#include "TestSupport.h"
#include "format/Palette.h"
#include "format/StringUtils.h"
#include "platform/Bitmap.h"

using testkit::Bytes;
using testkit::MakeTerrainEntry;
using testkit::TerrainTile;
using testsupport::ListFiles;
using testsupport::RunResult;
using testsupport::RunVelmark;
using testsupport::TempDir;

namespace {

constexpr int SheetWidth = 20430;
constexpr int SheetHeight = 90;
constexpr int TileWidth = 20;
constexpr int TileHeight = 18;
const std::string UnevenSizeMessage = "TERRAIN.LBX expected to be an even size";
const std::string TileSizeMessage = "All TERRAIN.LBX graphics expected to be 20x18";

struct Rgb {
  unsigned r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
const Rgb White{255, 255, 255};

Rgb PaletteColor(std::uint8_t code) {
  const TPaletteEntry& entry = DefaultPalette[code];
  return {entry.Red, entry.Green, entry.Blue};
}

bool IsDark(const Rgb& c) { return c.r < 128 && c.g < 128 && c.b < 128; }

// A BMP file with its colours as Rgb.
struct Bmp {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // row by row from the top
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Bmp ReadSheetBmp(const std::string& path) {
  const testsupport::BmpImage image = testsupport::ReadBmp(path);
  Bmp bmp{image.width, image.height, {}};
  bmp.pixels.reserve(image.pixels.size());
  for (std::uint32_t c : image.pixels) bmp.pixels.push_back({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF});
  return bmp;
}

// Where tile n and its number go on the sheet.
int SlotX(int n) { return 23 * (n % 888) + 3; }
int SlotY(int n) { return 39 * (n / 888) + 3; }
// The room a number may take: the slot's width, from 21 pixels below the tile's
// top for the line height of an 8-point face and a little more.
constexpr int LabelBoxWidth = 23;
constexpr int LabelBoxHeight = 15;

bool InRect(int x, int y, int left, int top, int width, int height) {
  return x >= left && y >= top && x < left + width && y < top + height;
}

// Counts the tile's pixels whose colour on the image, drawn at (left, top), is
// not the palette colour of its code; parts outside the image are not counted.
int TileMismatches(const Bmp& image, int left, int top, const TerrainTile& tile) {
  int wrong = 0;
  for (int y = 0; y < TileHeight; ++y)
    for (int x = 0; x < TileWidth; ++x)
      if (InRect(left + x, top + y, 0, 0, image.width, image.height) &&
          image.At(left + x, top + y) != PaletteColor(tile.At(x, y)))
        ++wrong;
  return wrong;
}

// Tile n of the tile sets below: its codes run through the palette column by
// column, shifted per tile so that neighbours on the sheet differ.
TerrainTile NumberedTile(int n) {
  TerrainTile tile;
  for (int x = 0; x < TileWidth; ++x)
    for (int y = 0; y < TileHeight; ++y) tile.At(x, y) = static_cast<std::uint8_t>(n * 11 + 18 * x + y);
  return tile;
}

RunResult ExtractTerrain(const TempDir& dir, const Bytes& entry) {
  testkit::WriteBytes(dir / "TERRAIN.LBX", testkit::MakeLbx({entry}));
  return RunVelmark({"TERRAIN.LBX"}, dir.Path());
}

}  // namespace

TEST(TerrainSheet, EntryOfOnlyThePrefixWritesAnAllWhiteSheet) {
  TempDir dir;
  const RunResult run = ExtractTerrain(dir, MakeTerrainEntry({}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"TERRAIN.LBX", "TERRAIN_000.bmp"}));
  const Bmp sheet = ReadSheetBmp(dir / "TERRAIN_000.bmp");
  EXPECT_EQ(sheet.width, SheetWidth);
  EXPECT_EQ(sheet.height, SheetHeight);
  EXPECT_EQ(std::count(sheet.pixels.begin(), sheet.pixels.end(), White), SheetWidth * SheetHeight);
}

TEST(TerrainSheet, EntryThatIsNotPrefixPlusWholeRecordsFailsBeforeWritingAnything) {
  // A one-tile set cut short or lengthened. The archive ends where the entry
  // does, so reading tiles before checking the size would fail another way.
  const Bytes oneTile = MakeTerrainEntry({NumberedTile(0)});
  for (std::size_t size : {1, 191, 193, 500, 575, 577}) {
    TempDir dir;
    Bytes entry = oneTile;
    entry.resize(size, 0);
    const RunResult run = ExtractTerrain(dir, entry);
    EXPECT_EQ(run.exitCode, 1) << size;
    EXPECT_NE(run.err.find(UnevenSizeMessage), std::string::npos) << size << ": " << run.err;
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"TERRAIN.LBX"}) << size;
  }
}

TEST(TerrainSheet, OneTileIsDrawnFromTheUnchangedPaletteInItsFileAndOnTheSheet) {
  // Codes 0, 1, 2 ... column by column, so the tile holds all 256 codes.
  const TerrainTile tile = NumberedTile(0);
  ASSERT_EQ(tile.At(12, 16), 232);

  TempDir dir;
  const Bytes entry = MakeTerrainEntry({tile});
  ASSERT_EQ(entry.size(), 576u);
  const RunResult run = ExtractTerrain(dir, entry);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()),
            (std::vector<std::string>{"TERRAIN.LBX", "TERRAIN_000.bmp", "TERRAIN_000_0000.bmp"}));

  const Bmp tileFile = ReadSheetBmp(dir / "TERRAIN_000_0000.bmp");
  ASSERT_EQ(tileFile.width, TileWidth);
  ASSERT_EQ(tileFile.height, TileHeight);
  EXPECT_EQ(TileMismatches(tileFile, 0, 0, tile), 0);
  EXPECT_EQ(tileFile.At(12, 16), (Rgb{160, 160, 180})) << "code 232 keeps its colour";

  const Bmp sheet = ReadSheetBmp(dir / "TERRAIN_000.bmp");
  EXPECT_EQ(TileMismatches(sheet, 3, 3, tile), 0);
  EXPECT_EQ(sheet.At(3 + 12, 3 + 16), (Rgb{160, 160, 180}));
  int dark = 0, strayInk = 0;
  for (int y = 0; y < SheetHeight; ++y)
    for (int x = 0; x < SheetWidth; ++x) {
      if (InRect(x, y, 3, 3, TileWidth, TileHeight)) continue;
      const bool inLabel = InRect(x, y, 3, 24, LabelBoxWidth, LabelBoxHeight);
      if (inLabel && IsDark(sheet.At(x, y))) ++dark;
      if (!inLabel && sheet.At(x, y) != White) ++strayInk;
    }
  EXPECT_GT(dark, 0) << "label 0000 at (3, 24)";
  EXPECT_EQ(strayInk, 0);
}

TEST(TerrainSheet, TileWithAnotherSizeStopsTheRunAfterTheTilesBeforeIt) {
  struct Case {
    int badTile;
    unsigned width, height;
  };
  for (const Case& c : {Case{1, 20, 17}, Case{1, 21, 18}, Case{0, 18, 20}, Case{2, 0, 0}}) {
    std::vector<TerrainTile> tiles = {NumberedTile(0), NumberedTile(1), NumberedTile(2)};
    tiles[c.badTile].width = c.width;
    tiles[c.badTile].height = c.height;
    TempDir dir;
    const RunResult run = ExtractTerrain(dir, MakeTerrainEntry(tiles));
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(run.exitCode, 1) << what;
    EXPECT_NE(run.err.find(TileSizeMessage), std::string::npos) << what << ": " << run.err;
    std::vector<std::string> expected = {"TERRAIN.LBX"};
    for (int n = 0; n < c.badTile; ++n) expected.push_back("TERRAIN_000_000" + std::to_string(n) + ".bmp");
    EXPECT_EQ(ListFiles(dir.Path()), expected) << what;
    if (c.badTile > 0) {
      EXPECT_EQ(TileMismatches(ReadSheetBmp(dir / "TERRAIN_000_0000.bmp"), 0, 0, tiles[0]), 0);
    }
  }
}

// Checks on one run over enough tiles to fill three slot rows and spill past
// the sheet. The run writes thousands of files, so it is made once, in one test.
namespace {

constexpr int ManyTiles = 2665;  // slot rows 0 to 2 full, tile 2664 alone in row 3

void ExpectEveryTileInAWholeFileNamedWithFourDigits(const TempDir& dir) {
  const std::vector<std::string> files = ListFiles(dir.Path());
  EXPECT_EQ(files.size(), ManyTiles + 2u);
  for (int n = 0; n < ManyTiles; ++n) {
    const std::string name = "TERRAIN_000_" + PadLeft(std::to_string(n), "0", 4) + ".bmp";
    ASSERT_TRUE(std::binary_search(files.begin(), files.end(), name)) << name;
    const Bmp tile = ReadSheetBmp(dir / name);
    ASSERT_EQ(tile.width * 100 + tile.height, TileWidth * 100 + TileHeight) << name;
    EXPECT_EQ(TileMismatches(tile, 0, 0, NumberedTile(n)), 0) << name;
  }
}

void ExpectIndependentReaderToAgree(const std::string& sheetPath) {
  const std::string script =
      "from PIL import Image\n"
      "im = Image.open('" + sheetPath + "').convert('RGB')\n"
      "print('%dx%d' % im.size, im.getpixel((3, 3)), im.getpixel((0, 0)), im.getpixel((20429, 89)))\n";
  int status = -1;
  const std::string out = testsupport::Shell("/usr/bin/python3 -c \"" + script + "\"", &status);
  ASSERT_EQ(status, 0) << out;
  const Rgb first = PaletteColor(NumberedTile(0).At(0, 0));
  std::ostringstream expected;
  expected << "20430x90 " << first << " (255, 255, 255) (255, 255, 255)\n";
  EXPECT_EQ(out, expected.str());
}

// Slot rows 0 and 1 hold whole tiles, each with dark ink in its number's room.
void ExpectTwoSlotRowsOfTilesWithNumbers(const Bmp& sheet) {
  EXPECT_EQ(SlotX(887), 20404);
  EXPECT_EQ(SlotY(888), 42);
  for (int n = 0; n < 2 * 888; ++n) {
    EXPECT_EQ(TileMismatches(sheet, SlotX(n), SlotY(n), NumberedTile(n)), 0) << "tile " << n;
    int dark = 0;
    for (int y = 0; y < LabelBoxHeight; ++y)
      for (int x = 0; x < LabelBoxWidth; ++x) dark += IsDark(sheet.At(SlotX(n) + x, SlotY(n) + 21 + y));
    EXPECT_GT(dark, 0) << "number of tile " << n;
  }
}

// The number's room of a few tiles matches the number drawn alone in a narrow 8-point face.
void ExpectNumbersToBeTheTileNumbers(const Bmp& sheet) {
  for (int n : {0, 1, 9, 10, 887, 888, 1775}) {
    TBitmap expected;
    expected.SetSize(LabelBoxWidth, LabelBoxHeight);
    expected.Canvas.Font = {"Arial Narrow", 8};
    expected.Canvas.TextOut(0, 0, PadLeft(std::to_string(n), "0", 4));
    int wrong = 0;
    for (int y = 0; y < LabelBoxHeight; ++y)
      for (int x = 0; x < LabelBoxWidth; ++x) {
        const TColor c = expected.Pixel(x, y);
        wrong += sheet.At(SlotX(n) + x, SlotY(n) + 21 + y) != Rgb{RedOf(c), GreenOf(c), BlueOf(c)};
      }
    EXPECT_EQ(wrong, 0) << "number of tile " << n;
  }
}

// Slot row 2 starts at y = 81: only tile rows 0 to 8 land on the sheet.
void ExpectThirdSlotRowCutOff(const Bmp& sheet) {
  EXPECT_EQ(SlotY(1776), 81);
  for (int n = 2 * 888; n < 3 * 888; ++n)
    EXPECT_EQ(TileMismatches(sheet, SlotX(n), SlotY(n), NumberedTile(n)), 0) << "tile " << n;
}

// Nothing but tiles and numbers: the numbers of slot row 2 and tile 2664 fall below the sheet.
void ExpectWhiteOutsideTilesAndNumbers(const Bmp& sheet) {
  auto covered = [](int x, int y) {
    const int column = (x - 3) / 23, row = (y - 3) / 39;
    if (x < 3 || y < 3 || column >= 888) return false;
    const int left = SlotX(column), top = SlotY(row * 888);
    return InRect(x, y, left, top, TileWidth, TileHeight) ||
           (row < 2 && InRect(x, y, left, top + 21, LabelBoxWidth, LabelBoxHeight));
  };
  int stray = 0;
  for (int y = 0; y < SheetHeight; ++y)
    for (int x = 0; x < SheetWidth; ++x)
      if (!covered(x, y) && sheet.At(x, y) != White && ++stray <= 5)
        ADD_FAILURE() << "ink at (" << x << ", " << y << "): " << sheet.At(x, y);
  EXPECT_EQ(stray, 0);
}

}  // namespace

TEST(TerrainSheet, ThousandsOfTilesFillTheSheetRowByRowAndWhatFallsBelowIsDropped) {
  TempDir dir;
  std::vector<TerrainTile> tiles;
  for (int n = 0; n < ManyTiles; ++n) tiles.push_back(NumberedTile(n));
  const RunResult run = ExtractTerrain(dir, MakeTerrainEntry(tiles));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Bmp sheet = ReadSheetBmp(dir / "TERRAIN_000.bmp");
  ASSERT_EQ(sheet.width * 100 + sheet.height, SheetWidth * 100 + SheetHeight);

  {
    SCOPED_TRACE("tile files");
    ExpectEveryTileInAWholeFileNamedWithFourDigits(dir);
  }
  {
    SCOPED_TRACE("sheet read by PIL");
    ExpectIndependentReaderToAgree(dir / "TERRAIN_000.bmp");
  }
  {
    SCOPED_TRACE("slot rows 0 and 1");
    ExpectTwoSlotRowsOfTilesWithNumbers(sheet);
    ExpectNumbersToBeTheTileNumbers(sheet);
  }
  {
    SCOPED_TRACE("slot row 2");
    ExpectThirdSlotRowCutOff(sheet);
  }
  {
    SCOPED_TRACE("outside the tiles");
    ExpectWhiteOutsideTilesAndNumbers(sheet);
  }
}
