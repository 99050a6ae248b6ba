// A true-colour bitmap with a canvas for text.
// A new bitmap, and every pixel that a resize adds, is white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour packed with red in the lowest byte: 0x00BBGGRR.
using TColor = std::uint32_t;

constexpr TColor MakeColor(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr unsigned RedOf(TColor c) { return c & 0xFF; }
constexpr unsigned GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clWhite = MakeColor(255, 255, 255);

class TBitmap;

// The largest bitmap a 32-bit program could hold in memory; larger sizes come
// only from damaged data and are refused rather than attempted.
constexpr std::uint64_t MaxBitmapBytes = std::uint64_t{1} << 30;

struct TFont {
  std::string Name = "Arial";
  int Size = 8;  // points, at 96 pixels per inch
};

// Draws text in black on an opaque white background.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TFont Font;
  // Draws text with its top-left corner at (x, y); what falls outside the bitmap is dropped.
  void TextOut(int x, int y, const std::string& text);

 private:
  TBitmap& bitmap_;
};

class TBitmap {
 public:
  TBitmap() : Canvas(*this) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  // Keeps the pixels of the area both sizes share. A bitmap larger than
  // MaxBitmapBytes, at the bytes a pixel it holds, cannot be created: Exception.
  void SetSize(int width, int height);

  // Points outside the bitmap are ignored.
  void SetPixel(int x, int y, TColor color);
  // White for points outside the bitmap.
  TColor Pixel(int x, int y) const;
  void Fill(TColor color);

  TCanvas Canvas;

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;  // row by row from the top
};
