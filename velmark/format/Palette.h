// The built-in palette that turns one-byte colour codes into colours, and the
// special colours of the picture decoder.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Bitmap.h"

struct TPaletteEntry {
  std::uint8_t Red, Green, Blue;
};

extern const std::array<TPaletteEntry, 256> DefaultPalette;

// The working colours of one picture or tile set.
using TColorTable = std::array<TColor, 256>;

// A fresh table holding DefaultPalette, entry for entry.
TColorTable BuildColorTable();

// Fills a picture's bitmap where no frame has drawn.
constexpr TColor BackgroundColor = MakeColor(255, 0, 255);
// A looked-up colour equal to RemapSourceColor is drawn as RemapTargetColor.
constexpr TColor RemapSourceColor = MakeColor(160, 160, 180);
constexpr TColor RemapTargetColor = MakeColor(0, 255, 0);
