// Text on a bitmap's canvas: black on an opaque white box from the given
// top-left corner, in the face and size the canvas font names.
#include <gtest/gtest.h>

#include <algorithm>

#include "LbxWriter.h"
#include "TerrainWriter.h"
#include "TestSupport.h"
#include "platform/Bitmap.h"

using testsupport::TempDir;

namespace {

// The background must not be a grey. Text leaves black, white and the greys between them, so each
// pixel it touches can be told from this colour.
constexpr TColor Red = MakeColor(255, 0, 0);

// Because the edges are inclusive, the width is right - left + 1. The default box gives -1 - 0 + 1
// = 0, in agreement with Empty().
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Empty() const { return right < left; }
};

// The box starts inside out, for example {200, 60, -1, -1} on a 200 by 60 bitmap. The first
// matching pixel sets all four sides, and without a match right stays below left, which is what
// Empty() tests.
template <typename Predicate>
Box BoundsOf(const TBitmap& bitmap, Predicate where) {
  Box box{bitmap.Width(), bitmap.Height(), -1, -1};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (where(bitmap.Pixel(x, y))) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

bool IsGrey(TColor c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); }
// The limit of 96 keeps the core of the strokes and leaves out the lighter greys at their smoothed
// edges.
bool IsDark(TColor c) { return IsGrey(c) && RedOf(c) < 96; }

// The size has to be set before the fill, which can only colour pixels that exist.
void MakeRed(TBitmap& bitmap, int width, int height, const TFont& font) {
  bitmap.SetSize(width, height);
  bitmap.Fill(Red);
  bitmap.Canvas.Font = font;
}

Box Unred(const TBitmap& bitmap) {
  return BoundsOf(bitmap, [](TColor c) { return c != Red; });
}

// The white-backed box that text leaves on a red bitmap.
Box TextBox(const TFont& font, const std::string& text) {
  TBitmap bitmap;
  // With the text starting at (10, 10) there is room for 190 by 50 pixels. Longer or larger text
  // would be cut at the edge and measured too small.
  MakeRed(bitmap, 200, 60, font);
  bitmap.Canvas.TextOut(10, 10, text);
  return Unred(bitmap);
}

const TFont Label{"Arial Narrow", 8};

}  // namespace

TEST(CanvasText, DrawsBlackOnAWhiteBoxWhoseTopLeftIsThePoint) {
  TBitmap bitmap;
  MakeRed(bitmap, 60, 30, Label);
  // The two coordinates differ, so a mix-up of x and y would show in the checks on left and top.
  bitmap.Canvas.TextOut(7, 5, "0123");
  const Box box = Unred(bitmap);
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.top, 5);
  // An 8-point face at 96 dots per inch: a line of 11 to 14 pixels.
  EXPECT_GE(box.Height(), 11);
  // 8 points at 96 dots per inch are 8 * 96 / 72, or about 10.7 pixels, and a line is somewhat
  // taller than that. The range leaves room for different fonts and rounding.
  EXPECT_LE(box.Height(), 14);

  int white = 0, dark = 0, covered = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      const TColor c = bitmap.Pixel(x, y);
      // Each comparison adds 0 or 1, so these sums are pixel counts.
      covered += c != Red;
      EXPECT_TRUE(c == Red || IsGrey(c)) << x << ", " << y;
      white += c == clWhite;
      dark += IsDark(c);
    }
  // The count equals the area of the box only if no red pixel is left inside it, for instance
  // between two digits.
  EXPECT_EQ(covered, box.Width() * box.Height()) << "the background is one solid box";
  EXPECT_GT(white, dark);
  // A white box without any digits would pass the checks above; this one asks for real ink.
  EXPECT_GT(dark, 8);

  // The digits stand on a baseline inside the box, with room above and below.
  const Box ink = BoundsOf(bitmap, IsDark);
  EXPECT_GT(ink.top, box.top);
  EXPECT_LT(ink.bottom, box.bottom);
  EXPECT_LT(ink.left - box.left, 3);
}

TEST(CanvasText, BoxIsAsWideAsTheTextAdvances) {
  const Box four = TextBox(Label, "0000");
  const Box eight = TextBox(Label, "00000000");
  // The width must come from the advances of the characters and not from their ink, whose blank
  // margins at both ends would spoil the exact doubling.
  EXPECT_EQ(eight.Width(), 2 * four.Width());
  EXPECT_EQ(eight.Height(), four.Height());
  EXPECT_LE(four.Width(), 22) << "four digits fit under a 20-pixel tile and its gap";
  EXPECT_TRUE(TextBox(Label, "").Empty()) << "no text, no box";
}

TEST(CanvasText, FontFaceAndSizeAreHonoured) {
  const Box narrow = TextBox(Label, "0000 Narrow");
  // The size is the same and the face alone differs, so replacing both faces by one fallback font
  // would give equal widths and fail.
  const Box regular = TextBox({"Arial", 8}, "0000 Narrow");
  const Box large = TextBox({"Arial Narrow", 16}, "0000 Narrow");
  EXPECT_LT(narrow.Width(), regular.Width());
  // Sizes are rounded to whole pixels at 8 and at 16 points, so doubling is only approximate: 2
  // pixels of play in height and a fifth of the narrow width in width.
  EXPECT_NEAR(large.Height(), 2 * narrow.Height(), 2);
  EXPECT_NEAR(large.Width(), 2 * narrow.Width(), narrow.Width() / 5);
}

TEST(CanvasText, LaterTextCoversEarlierTextWhereTheyMeet) {
  TBitmap overdrawn, fresh;
  MakeRed(overdrawn, 40, 20, Label);
  MakeRed(fresh, 40, 20, Label);
  // The eights leave ink where the ones have none. The bitmaps match only if the second text's
  // white box wipes out the first text completely.
  overdrawn.Canvas.TextOut(2, 2, "8888");
  overdrawn.Canvas.TextOut(2, 2, "1111");
  fresh.Canvas.TextOut(2, 2, "1111");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(overdrawn.Pixel(x, y), fresh.Pixel(x, y)) << x << ", " << y;
}

TEST(CanvasText, WhatFallsOutsideTheBitmapIsDropped) {
  TBitmap bitmap;
  MakeRed(bitmap, 30, 20, Label);
  bitmap.Canvas.TextOut(-6, -5, "8888");  // only its lower right lies on the bitmap
  bitmap.Canvas.TextOut(20, 12, "8888");  // only its upper left lies on the bitmap
  EXPECT_NE(bitmap.Pixel(0, 0), Red);
  EXPECT_NE(bitmap.Pixel(29, 19), Red);
  // By the sizes allowed above for four digits, the first box ends no further than column -6 + 22
  // - 1 = 15 and row -5 + 14 - 1 = 8. The second starts at (20, 12), so this pixel lies between
  // them.
  EXPECT_EQ(bitmap.Pixel(17, 9), Red);

  TBitmap untouched;
  MakeRed(untouched, 30, 20, Label);
  // Column 30 and row 20 are the first ones outside a 30 by 20 bitmap, so an edge that is off by
  // one would leave a mark. The two negative positions end before column 0 and row 0.
  untouched.Canvas.TextOut(30, 0, "8888");
  untouched.Canvas.TextOut(-100, 0, "8888");
  untouched.Canvas.TextOut(0, -40, "8888");
  untouched.Canvas.TextOut(0, 20, "8888");
  EXPECT_TRUE(Unred(untouched).Empty());
}

TEST(CanvasText, WithoutAnyFontTheRunFailsWithAClearMessage) {
  // A font configuration that knows no font folder at all.
  TempDir dir;
  testkit::WriteBytes(dir / "fonts.conf", testkit::FromText("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"));
  // Exporting a terrain entry draws text in Arial Narrow, which is how the program is brought to
  // ask for a font here.
  testkit::WriteBytes(dir / "TERRAIN.LBX", testkit::MakeLbx({testkit::MakeTerrainEntry({testkit::SolidTile(74)})}));
  // The two variables hold for the started program. One replaces the machine's font configuration,
  // and the other moves the cache to the temporary folder, so neither installed fonts nor an old
  // cache can supply the face.
  const auto run = testsupport::Run(VELMARK_EXE, {"TERRAIN.LBX"}, dir.Path(),
                                    {"FONTCONFIG_FILE=" + (dir / "fonts.conf"), "XDG_CACHE_HOME=" + dir.Path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("No font found for \"Arial Narrow\""), std::string::npos) << run.err;
}
