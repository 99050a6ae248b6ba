// Builds picture entries: frames coded column by column with run-length codes,
// the frame offset table and an optional palette of the picture's own.
//
// Picture entry, little-endian:
//   0    u16  width              2   u16  height
//   4    u16  not read           6   u16  frame count F
//   8    6    not read           14  u16  palette info offset (0: no palette)
//   16   u16  not read
//   18   u32  frame offsets, F + 1 of them; the last is the entry's size
//   then, with a palette, the info block (u16 data offset, u16 first colour,
//   u16 colour count, u16 not read) and the colours (red, green, blue, 6 bits each),
//   then the frames back to back.
// Frame: u8 reset flag, then one column after another:
//   FF (empty column) or mode 00/80, u8 length L, L bytes of packets.
// Packet: u8 code count n, u8 rows skipped, n code bytes. A code at or above the
// column's run threshold and the byte after it are a run of code - threshold + 1
// pixels; the threshold is 224 in mode 80 columns and first colour + colour count
// (255 without a palette) in mode 00 columns.
#pragma once

#include <optional>

#include "Bytes.h"

namespace testkit {

// A colour code that leaves its pixel as the frames before left it.
constexpr int kNotDrawn = -1;

enum class ColumnMode : std::uint8_t {
  Plain = 0x00,  // run threshold from the palette
  Runs = 0x80,   // run threshold 224
};

struct Rgb6 {
  std::uint8_t red, green, blue;  // 0-63 in a well-formed palette
};

struct PicturePalette {
  unsigned firstColor = 0;
  std::vector<Rgb6> colors;  // replace colour codes firstColor, firstColor + 1, ...
};

// Colour codes (0-255 or kNotDrawn) of one column, top to bottom. A column may be
// longer than the picture is high: the codes below the bottom edge are coded too.
using CodeColumn = std::vector<int>;

struct FrameImage {
  unsigned resetFlag = 0;
  // Columns for x = 0, 1, ...; fewer or more than the picture's width are coded as given.
  std::vector<CodeColumn> columns;
  ColumnMode mode = ColumnMode::Plain;
  std::vector<ColumnMode> columnModes;  // per column; columns past its end take mode
  // Undrawn columns as a coded column without packets rather than the empty column FF.
  bool codeEmptyColumns = false;
};

// The run threshold of mode 00 columns in a picture with this palette (or none).
unsigned PlainRunThreshold(const std::optional<PicturePalette>& palette);

// One coded frame, reset flag first. Throws std::runtime_error when a code is out
// of range or a column needs more than 255 bytes.
Bytes EncodeFrame(const FrameImage& frame, unsigned plainRunThreshold);

struct PictureLayout {
  unsigned width = 0;
  unsigned height = 0;
  std::optional<PicturePalette> palette;
  std::vector<Bytes> frames;  // coded frames as stored, hand-built ones too
};

// The picture entry with its frames laid out as given.
Bytes MakePicture(const PictureLayout& layout);

// The picture entry with its frames coded from images.
Bytes MakePicture(unsigned width, unsigned height, const std::optional<PicturePalette>& palette,
                  const std::vector<FrameImage>& frames);

// Columns from rows of colour codes (all rows of one length).
std::vector<CodeColumn> ColumnsFromRows(const std::vector<std::vector<int>>& rows);

}  // namespace testkit
