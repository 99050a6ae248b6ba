// The built-in colour table.
#include <gtest/gtest.h>

#include "format/Palette.h"

namespace {

bool IsBlack(const TPaletteEntry& e) { return e.Red == 0 && e.Green == 0 && e.Blue == 0; }

bool Same(const TPaletteEntry& a, const TPaletteEntry& b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

TEST(DefaultPalette, BlackOnlyAtCodeZeroAndFrom244Up) {
  // Comparing the two truth values checks both directions: a black among codes 1 to 243 fails, and
  // so does a colour at 0 or from 244 up.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(IsBlack(DefaultPalette[i]), i == 0 || i >= 244) << i;
}

TEST(DefaultPalette, EveryComponentIsASixBitValueTimesFour) {
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& e = DefaultPalette[i];
    // Six bits times four reach at most 63 * 4 = 252, so a component of 255 would fail.
    EXPECT_TRUE(e.Red % 4 == 0 && e.Green % 4 == 0 && e.Blue % 4 == 0) << i;
  }
}

// Apart from the blacks, only 189/193 and 231/241 share a colour.
TEST(DefaultPalette, OnlyTwoPairsOfColoursRepeat) {
  // Each pair is listed once, lower code first. Three codes sharing one colour would give three
  // pairs and break the comparison.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < 256; ++i)
    for (int j = i + 1; j < 256; ++j)
      if (!IsBlack(DefaultPalette[i]) && Same(DefaultPalette[i], DefaultPalette[j])) pairs.emplace_back(i, j);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{189, 193}, {231, 241}}));
  EXPECT_EQ(DefaultPalette[189].Red, 144);
  EXPECT_EQ(DefaultPalette[189].Green, 100);
  EXPECT_EQ(DefaultPalette[189].Blue, 44);
}

TEST(DefaultPalette, ColourTableHoldsTheTableWithCode232AsTheRemapSource) {
  const TColorTable table = BuildColorTable();
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(table[i], MakeColor(DefaultPalette[i].Red, DefaultPalette[i].Green, DefaultPalette[i].Blue)) << i;
  // The table keeps the source colour itself at code 232; a table with the remap already applied
  // would hold (0,255,0) here.
  EXPECT_EQ(table[232], MakeColor(160, 160, 180));
  EXPECT_EQ(table[232], RemapSourceColor);
  EXPECT_EQ(RemapTargetColor, MakeColor(0, 255, 0));
  EXPECT_EQ(BackgroundColor, MakeColor(255, 0, 255));
}

}  // namespace
