/*
 * Turns columns of colour codes into run-length coded frames and lays the frames out behind a
 * header, an offset table and an optional palette. Each column is checked, cut into stretches of
 * drawn pixels, coded as single codes and run pairs, and gathered into packets that carry the rows
 * to skip. The run threshold ties the two halves together: it follows from the palette, so frames
 * coded by hand need the threshold of the palette they are stored with.
 */
#include "PictureWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace testkit {

namespace {

constexpr std::uint8_t kEmptyColumn = 0xFF;
constexpr unsigned kRunsModeThreshold = 224;
constexpr unsigned kThresholdWithoutPalette = 255;
constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kPaletteInfoSize = 8;
constexpr std::size_t kMaxPacketCodes = 255;
constexpr std::size_t kMaxRowSkip = 255;
constexpr std::size_t kMaxColumnLength = 255;
// Fields the decoder does not read get a filler, so a decoder that reads them shows.
constexpr std::uint8_t kFiller = 0x5A;

unsigned ThresholdOf(ColumnMode mode, unsigned plainRunThreshold) {
  return mode == ColumnMode::Runs ? kRunsModeThreshold : plainRunThreshold;
}

// The codes of one stretch of drawn pixels: single codes below the threshold,
// run pairs for repeated codes and for codes at or above it. Run pairs are never
// split between packets.
std::vector<Bytes> CodeItems(const CodeColumn& codes, std::size_t from, std::size_t to, unsigned threshold) {
  // A run's first byte is threshold + count - 1 and must stay within 255, so threshold 224 allows
  // 32 pixels and 255 only one. From 256 on there is no run byte left; the result 0 is then never
  // used as a count, because checked codes stay below such a threshold.
  const unsigned longestRun = threshold <= 255 ? 256 - threshold : 0;
  std::vector<Bytes> items;
  std::size_t i = from;
  while (i < to) {
    const int code = codes[i];
    std::size_t same = 1;
    while (i + same < to && codes[i + same] == code) ++same;
    // A code at or above the threshold would read as the start of a run, so even a single pixel of
    // it has to be a pair.
    const bool mustRun = static_cast<unsigned>(code) >= threshold;
    if (mustRun || (same >= 2 && longestRun >= 2)) {
      // With threshold 224, 40 pixels of code 5 become the pairs (255, 5) for 32 pixels and (231,
      // 5) for the other 8.
      const std::size_t count = std::min<std::size_t>(same, longestRun);
      items.push_back({static_cast<std::uint8_t>(threshold + count - 1), static_cast<std::uint8_t>(code)});
      i += count;
    } else {
      items.push_back({static_cast<std::uint8_t>(code)});
      i += 1;
    }
  }
  return items;
}

void PutPacket(Bytes& out, std::size_t rowSkip, const Bytes& codes) {
  PutU8(out, static_cast<unsigned>(codes.size()));
  PutU8(out, static_cast<unsigned>(rowSkip));
  PutBytes(out, codes);
}

// The packets of one column: one packet per stretch of drawn pixels, split where
// it holds more than 255 code bytes, with packets of no codes to skip more than 255 rows.
Bytes CodePackets(const CodeColumn& codes, unsigned threshold) {
  Bytes packets;
  std::size_t row = 0;  // the row below the last pixel coded so far
  std::size_t y = 0;
  while (y < codes.size()) {
    if (codes[y] == kNotDrawn) {
      ++y;
      continue;
    }
    // One past the last drawn pixel of this stretch. Undrawn pixels below the last stretch are not
    // coded at all.
    std::size_t end = y;
    while (end < codes.size() && codes[end] != kNotDrawn) ++end;
    std::size_t skip = y - row;
    // A gap of 600 rows gives two empty packets of 255 and leaves 90 for the packet with the
    // codes. A gap of exactly 255 needs no empty packet.
    for (; skip > kMaxRowSkip; skip -= kMaxRowSkip) PutPacket(packets, kMaxRowSkip, {});
    Bytes packet;
    for (const Bytes& item : CodeItems(codes, y, end, threshold)) {
      // Items are added whole, so a pair that meets a packet of 254 bytes moves to the next packet
      // instead of being cut.
      if (packet.size() + item.size() > kMaxPacketCodes) {
        PutPacket(packets, skip, packet);
        packet.clear();
        // The next packet goes on directly below the last one, so the gap must be counted only
        // once.
        skip = 0;
      }
      PutBytes(packet, item);
    }
    PutPacket(packets, skip, packet);
    row = y = end;
  }
  return packets;
}

void CheckCodes(const CodeColumn& codes) {
  for (int code : codes)
    if (code != kNotDrawn && (code < 0 || code > 255))
      throw std::runtime_error("colour code out of range: " + std::to_string(code));
}

Bytes EncodeColumn(const CodeColumn& codes, ColumnMode mode, unsigned plainRunThreshold, bool codeEmpty) {
  CheckCodes(codes);
  // Also true for a column with no codes at all, which still yields a byte and so keeps its place
  // among the columns.
  const bool empty = std::all_of(codes.begin(), codes.end(), [](int code) { return code == kNotDrawn; });
  if (empty && !codeEmpty) return {kEmptyColumn};
  const Bytes packets = CodePackets(codes, ThresholdOf(mode, plainRunThreshold));
  // The length is stored in one byte. It covers the two leading bytes of each packet as well as
  // the codes.
  if (packets.size() > kMaxColumnLength)
    throw std::runtime_error("column needs " + std::to_string(packets.size()) + " bytes, more than 255");
  Bytes column;
  PutU8(column, static_cast<unsigned>(mode));
  PutU8(column, static_cast<unsigned>(packets.size()));
  PutBytes(column, packets);
  return column;
}

}  // namespace

unsigned PlainRunThreshold(const std::optional<PicturePalette>& palette) {
  if (!palette) return kThresholdWithoutPalette;
  // Codes from here up to 255 are left over to mark runs: 64 colours from 128 on give 192, so a
  // lone pixel of code 200 is written as 192, 200.
  return palette->firstColor + static_cast<unsigned>(palette->colors.size());
}

Bytes EncodeFrame(const FrameImage& frame, unsigned plainRunThreshold) {
  Bytes out;
  PutU8(out, frame.resetFlag);
  for (std::size_t x = 0; x < frame.columns.size(); ++x) {
    const ColumnMode mode = x < frame.columnModes.size() ? frame.columnModes[x] : frame.mode;
    PutBytes(out, EncodeColumn(frame.columns[x], mode, plainRunThreshold, frame.codeEmptyColumns));
  }
  return out;
}

Bytes MakePicture(const PictureLayout& layout) {
  const std::size_t frameCount = layout.frames.size();
  // The table has one offset more than there are frames. Two frames put its end at 18 + 4 * 3 =
  // 30; with a palette of 16 colours the colours start at 38 and the frames at 38 + 48 = 86.
  const std::size_t tableEnd = kHeaderSize + 4 * (frameCount + 1);
  const std::size_t paletteInfo = layout.palette ? tableEnd : 0;
  const std::size_t paletteData = tableEnd + kPaletteInfoSize;
  const std::size_t framesStart = layout.palette ? paletteData + 3 * layout.palette->colors.size() : tableEnd;
  // Both palette offsets are 16-bit fields. Checking the data offset covers the info offset too,
  // which is 8 lower; frame offsets have 32 bits.
  if (layout.palette && paletteData > 0xFFFF) throw std::runtime_error("palette beyond the reach of 16-bit offsets");

  Bytes out;
  PutU16LE(out, layout.width);
  PutU16LE(out, layout.height);
  // Multiplying by 0x101 repeats the filler in both bytes, giving 0x5A5A.
  PutU16LE(out, kFiller * 0x101u);
  PutU16LE(out, static_cast<unsigned>(frameCount));
  PutBytes(out, Repeat(kFiller, 6));
  PutU16LE(out, static_cast<unsigned>(paletteInfo));
  PutU16LE(out, kFiller * 0x101u);

  std::uint32_t position = static_cast<std::uint32_t>(framesStart);
  PutU32LE(out, position);
  for (const Bytes& frame : layout.frames) {
    // Each offset written here is the end of one frame and the start of the next, so the last one
    // equals the size of the entry.
    position += static_cast<std::uint32_t>(frame.size());
    PutU32LE(out, position);
  }

  if (layout.palette) {
    PutU16LE(out, static_cast<unsigned>(paletteData));
    PutU16LE(out, layout.palette->firstColor);
    PutU16LE(out, static_cast<unsigned>(layout.palette->colors.size()));
    PutU16LE(out, kFiller * 0x101u);
    for (const Rgb6& c : layout.palette->colors) {
      PutU8(out, c.red);
      PutU8(out, c.green);
      PutU8(out, c.blue);
    }
  }
  for (const Bytes& frame : layout.frames) PutBytes(out, frame);
  return out;
}

Bytes MakePicture(unsigned width, unsigned height, const std::optional<PicturePalette>& palette,
                  const std::vector<FrameImage>& frames) {
  PictureLayout layout{width, height, palette, {}};
  const unsigned threshold = PlainRunThreshold(palette);
  for (const FrameImage& frame : frames) layout.frames.push_back(EncodeFrame(frame, threshold));
  return MakePicture(layout);
}

std::vector<CodeColumn> ColumnsFromRows(const std::vector<std::vector<int>>& rows) {
  const std::size_t width = rows.empty() ? 0 : rows.front().size();
  std::vector<CodeColumn> columns(width);
  for (const std::vector<int>& row : rows) {
    // The first row sets the width; a shorter row would be read past its end below.
    if (row.size() != width) throw std::runtime_error("rows of different lengths");
    for (std::size_t x = 0; x < width; ++x) columns[x].push_back(row[x]);
  }
  return columns;
}

}  // namespace testkit
