// Picture entries: a header, frame offsets, an optional palette of the
// picture's own, and frames of run-length coded columns. Each frame draws over
// what the frames before it left, unless its reset flag starts it afresh.
//
// Picture entry, little-endian, offsets counted from the entry's first byte:
//   0    u16  width
//   2    u16  height
//   4    u16  not read
//   6    u16  frame count F
//   8    6    not read
//   14   u16  palette info offset (0: the picture has no palette of its own)
//   16   u16  not read
//   18   u32  frame offsets, F + 1 of them; frame i runs up to offset i + 1
// Palette info block, 8 bytes at its offset:
//   0 u16 palette data offset, 2 u16 first colour, 4 u16 colour count, 6 u16 not read
// Palette data: colour count entries of red, green, blue, each a 6-bit value.
//
// Frame, s bytes:
//   0        u8  reset flag: 1 starts from the background (frames after the first)
//   1 ...    columns for x = 0, 1, 2 ... up to the picture's width
// Column:
//   FF                       empty: nothing drawn, one byte long
//   mode, u8 L, L bytes      mode 00 or 80; L bytes of packets follow
// Packet:
//   u8 n, u8 rows skipped, n bytes of codes
// Code c below the column's run threshold: one pixel of colour code c.
// Code c at or above it: c and the byte k after it draw c - threshold + 1
// pixels of colour code k, one below the other.
// Run threshold: mode 00 -> first colour + colour count of the picture's own
// palette (255 without one); mode 80 -> 224.
//
// Offsets may reach beyond the entry into the archive behind it: the bytes a
// picture is read from are the archive from the entry's first byte on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "format/Palette.h"

constexpr std::size_t PictureHeaderSize = 18;
constexpr std::size_t PaletteInfoSize = 8;

// A coded column starts with its mode byte: empty (nothing drawn), plain
// (codes at or above the picture's plain threshold are runs) or run (codes
// from RunColumnThreshold up are runs of 1 to 32 pixels).
constexpr std::uint8_t EmptyColumn = 0xFF;
constexpr std::uint8_t PlainColumn = 0x00;
constexpr std::uint8_t RunColumn = 0x80;
constexpr unsigned RunColumnThreshold = 224;

// The largest coded frame the decoder takes.
constexpr std::uint32_t MaxFrameSize = 65500;

struct TPicture {
  unsigned Width = 0, Height = 0, FrameCount = 0;
  unsigned PaletteInfoOffset = 0;              // 0: no palette of its own
  unsigned FirstColor = 0, ColorCount = 0;     // the stretch the own palette covers
  std::vector<std::uint32_t> FrameOffsets;     // FrameCount + 1 of them
  TColorTable Colors{};                        // the built-in colours under the own palette
  unsigned PlainRunThreshold = 255;            // run threshold of mode 00 columns

  bool HasOwnPalette() const { return PaletteInfoOffset != 0; }
  // The colour each code shows in: Colors with the green remapping applied.
  TColorTable DrawnColors() const;
};

// Reads the header, the frame offsets and the palette. Bytes missing fail with
// "Stream read error". Palette entries that would land beyond the table's last
// colour are read but ignored; stray high bits of components are dropped.
TPicture DecodePicture(std::span<const std::uint8_t> Bytes);

// The coded bytes of frame Index. A frame that ends before it starts or is larger
// than MaxFrameSize raises ELBXException (Name is the entry's output name).
std::span<const std::uint8_t> PictureFrame(const TPicture& Picture, std::span<const std::uint8_t> Bytes,
                                           unsigned Index, const std::string& Name);

// The picture as the frames so far have left it: a colour code per pixel and
// whether any frame since the last reset drew it (the rest is background).
class TPictureCanvas {
 public:
  // A canvas larger than MaxBitmapBytes at the two bytes a pixel it holds is
  // refused: "Cannot create a bitmap of W x H pixels: not enough memory".
  static void CheckSize(unsigned Width, unsigned Height);
  TPictureCanvas(unsigned Width, unsigned Height);

  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  // Nothing drawn: every pixel background again.
  void Reset();
  void Draw(unsigned x, unsigned y, std::uint8_t code) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
    codes_[at] = code;
    drawn_[at] = 1;
  }
  std::span<const std::uint8_t> CodeRow(unsigned y) const { return Row(codes_, y); }
  // 1 where a frame drew, 0 for the background.
  std::span<const std::uint8_t> DrawnRow(unsigned y) const { return Row(drawn_, y); }
  // Row y's codes into Out (Width() bytes), Background where no frame drew.
  void CodesOr(unsigned y, std::uint8_t Background, std::span<std::uint8_t> Out) const;

 private:
  std::span<const std::uint8_t> Row(const std::vector<std::uint8_t>& plane, unsigned y) const {
    return {plane.data() + static_cast<std::size_t>(y) * width_, width_};
  }
  unsigned width_, height_;
  std::vector<std::uint8_t> codes_;
  std::vector<std::uint8_t> drawn_;
};

// Draws frame Index (its bytes as PictureFrame gives them) onto the canvas: a
// frame after the first whose reset flag is 1 starts from the background; a frame
// of no bytes leaves the canvas as it was. Decoding stops quietly where a column or
// packet needs a byte beyond the frame; what was drawn up to there stays. A column
// mode other than 00, 80 or FF raises ELBXException "Unrecognized RLE value".
void DrawPictureFrame(TPictureCanvas& Canvas, const TPicture& Picture, std::span<const std::uint8_t> Frame,
                      unsigned Index);

// The one frame loop: each frame of a picture drawn once, in order, onto one
// canvas and handed to every writer that needs the frames (frame files, an
// animation, a sprite sheet). A writer that wants the frames at its own pace
// (a sheet, row of cells by row) calls Next itself; Finish draws the rest.
class TFrameLoop {
 public:
  using TFrameWriter = std::function<void(unsigned Index, const TPictureCanvas& Canvas)>;
  // Bytes and Name as PictureFrame takes them; Picture and Bytes must outlive the loop.
  TFrameLoop(const TPicture& Picture, std::span<const std::uint8_t> Bytes, std::string Name);
  void Add(TFrameWriter Writer) { writers_.push_back(std::move(Writer)); }
  // Draws the next frame and hands it to the writers; false when all are drawn.
  bool Next();
  void Finish() {
    while (Next()) {
    }
  }
  // The frames drawn so far.
  unsigned Drawn() const { return next_; }

 private:
  const TPicture& picture_;
  std::span<const std::uint8_t> bytes_;
  std::string name_;
  TPictureCanvas canvas_;
  unsigned next_ = 0;
  std::vector<TFrameWriter> writers_;
};
