// How the frames of a picture show in image formats that know transparency
// (PNG frames, the animated GIF, the sprite sheet): one rule for all of them.
//
// The pixels that no frame has drawn since the last reset (magenta in the BMP
// files) are transparent. In indexed images they take the lowest colour code
// that no frame of the picture draws, whose palette entry is that magenta, so a
// viewer without transparency shows what the BMP shows. Where the frames draw
// all 256 codes and still leave background, no code is free: each format says
// what it does then. A picture that leaves no background has no transparency.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/Palette.h"

struct TPicture;

struct TPictureColors {
  TColorTable Drawn{};                 // the colour each code shows in
  std::array<bool, 256> CodeUsed{};    // whether any frame draws the code
  bool Background = false;             // some frame leaves background somewhere
  int TransparentCode = -1;            // the code for the background, -1 for none

  // Background is left but every code is drawn.
  bool NoFreeCode() const { return Background && TransparentCode < 0; }
  // The lowest code no frame draws, -1 when every code is drawn.
  int LowestFreeCode() const;
};

// Draws every frame once, only to look at it. Bytes and Name as for
// PictureFrame; a damaged frame raises what DrawPictureFrame raises.
TPictureColors PlanPictureColors(const TPicture& Picture, std::span<const std::uint8_t> Bytes,
                                 const std::string& Name);

// The palette of an indexed image of the picture with Transparent (-1 for none)
// as its background: that code's entry is the background's magenta, and Alpha
// (PNG's transparency chunk) runs up to it, 0 there and opaque before it.
struct TIndexedPalette {
  TColorTable Colors{};
  std::vector<std::uint8_t> Alpha;
};
TIndexedPalette IndexedPalette(const TPictureColors& Colors, int Transparent);
