/*
 * Turns frame images into a coded picture entry, and takes an existing entry apart into the header
 * and palette bytes a new one is built on. EncodePicture compares each frame with the one before
 * and passes the changed pixels to CodeFrame, which has CodeColumn try every drawn column under
 * two run thresholds; StretchItems turns each unbroken stretch of drawn rows into codes. All
 * frames are coded before the entry is laid out, because the offset table in front of them needs
 * their sizes.
 */
#include "format/PictureEncoder.h"

#include <algorithm>
#include <optional>

#include "format/ByteReader.h"
#include "format/Picture.h"
#include "format/Sink.h"
#include "platform/Exception.h"

namespace {

// A packet's code count, its row skip and a column's length are each stored in one byte, hence
// these limits.
constexpr std::size_t MaxPacketCodes = 255;
constexpr unsigned MaxRowSkip = 255;
constexpr std::size_t MaxColumnLength = 255;

// Low byte first, over two bytes that must already exist; higher bits are dropped, so the value
// has to be in range before it gets here.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// One item of a packet: a single code, or a run pair; never split between packets.
struct TItem {
  // Only the first Size bytes are written out; a single code leaves the second at 0.
  std::uint8_t Bytes[2];
  std::uint8_t Size;
  unsigned Pixels;
};

// The codes of one stretch of rows: runs where they are shorter (or where the
// code cannot stand alone), single codes elsewhere.
void StretchItems(const std::vector<std::int16_t>& column, std::size_t from, std::size_t to, unsigned threshold,
                  std::vector<TItem>& items) {
  // A run starts with threshold + count - 1, which must fit in a byte: threshold 224 allows 32
  // pixels, while 256 or more allows no runs and leaves every code byte a single pixel.
  const unsigned longestRun = threshold <= 255 ? 256 - threshold : 0;
  std::size_t i = from;
  while (i < to) {
    const unsigned code = static_cast<unsigned>(column[i]);
    std::size_t same = 1;
    while (i + same < to && column[i + same] == column[i]) ++same;
    // A code at or above the threshold would be read as the start of a run, so even one pixel of
    // it takes a pair. Lower codes wait for three equal pixels, since two single codes are no
    // longer than a pair.
    if (code >= threshold || (longestRun >= 1 && same >= 3)) {
      // Forty rows of code 5 at threshold 224 give the pair 255, 5 for 32 pixels; the next pass
      // finds the other 8 and codes them as 231, 5.
      const unsigned count = static_cast<unsigned>(std::min<std::size_t>(same, longestRun));
      items.push_back({{static_cast<std::uint8_t>(threshold + count - 1), static_cast<std::uint8_t>(code)}, 2, count});
      i += count;
    } else {
      for (std::size_t k = 0; k < same; ++k) items.push_back({{static_cast<std::uint8_t>(code), 0}, 1, 1});
      i += same;
    }
  }
}

// Packets of one column with the given threshold: the rows to draw hold a code,
// the others NotDrawn. Empty when nothing is drawn; nullopt when too long.
std::optional<std::vector<std::uint8_t>> CodeColumn(const std::vector<std::int16_t>& column, unsigned threshold) {
  std::vector<std::uint8_t> packets;
  unsigned row = 0;  // the decoder's row: behind the last pixel coded
  std::size_t y = 0;
  const std::size_t height = column.size();
  while (true) {
    while (y < height && column[y] == NotDrawn) ++y;
    if (y == height) break;
    std::size_t end = y;
    while (end < height && column[end] != NotDrawn) ++end;
    // Long gaps are crossed by packets without codes.
    unsigned skip = static_cast<unsigned>(y - row);
    // A skip of 600 gives two packets 0, 255 and leaves 90 for the packet with codes; exactly 255
    // still fits there.
    while (skip > MaxRowSkip) {
      packets.push_back(0);
      packets.push_back(MaxRowSkip);
      skip -= MaxRowSkip;
    }
    std::vector<TItem> items;
    StretchItems(column, y, end, threshold, items);
    std::size_t next = 0;
    while (next < items.size()) {
      std::size_t count = 0, bytes = 0;
      while (next + count < items.size() && bytes + items[next + count].Size <= MaxPacketCodes)
        bytes += items[next + count++].Size;
      packets.push_back(static_cast<std::uint8_t>(bytes));
      packets.push_back(static_cast<std::uint8_t>(skip));
      for (std::size_t k = next; k < next + count; ++k)
        packets.insert(packets.end(), items[k].Bytes, items[k].Bytes + items[k].Size);
      next += count;
      // The gap is crossed once, by the stretch's first packet; further packets go on directly
      // below it.
      skip = 0;
    }
    row = static_cast<unsigned>(end);
    y = end;
    // The packet heads count towards the length too. Giving up here is not yet an error, as the
    // other threshold may still fit.
    if (packets.size() > MaxColumnLength) return std::nullopt;
  }
  return packets;
}

// The coded frame: reset flag, then the columns up to the last one that draws.
std::vector<std::uint8_t> CodeFrame(const TFrameCodes& changes, unsigned width, unsigned height, bool reset,
                                    unsigned plainThreshold, unsigned frameIndex, const std::string& name) {
  std::vector<std::vector<std::uint8_t>> columns(width);
  std::vector<std::int16_t> column(height);
  std::size_t lastDrawn = 0;  // columns up to here are coded
  for (unsigned x = 0; x < width; ++x) {
    bool any = false;
    for (unsigned y = 0; y < height; ++y) {
      column[y] = changes[static_cast<std::size_t>(y) * width + x];
      any = any || column[y] != NotDrawn;
    }
    if (!any) {
      // A column's x is its place in the frame, so an empty one must keep its byte whenever a
      // drawn column follows.
      columns[x] = {EmptyColumn};
      continue;
    }
    // Neither threshold wins everywhere: a lower one allows longer runs but forces more codes into
    // pairs.
    const auto plain = CodeColumn(column, plainThreshold);
    const auto runs = CodeColumn(column, RunColumnThreshold);
    if (!plain && !runs)
      throw Exception("Column " + std::to_string(x) + " of frame " + std::to_string(frameIndex) + " of " + name +
                      " needs more than the " + std::to_string(MaxColumnLength) + " bytes a column can hold");
    const bool usePlain = plain && (!runs || plain->size() <= runs->size());
    const std::vector<std::uint8_t>& packets = usePlain ? *plain : *runs;
    columns[x] = {usePlain ? PlainColumn : RunColumn, static_cast<std::uint8_t>(packets.size())};
    columns[x].insert(columns[x].end(), packets.begin(), packets.end());
    lastDrawn = x + 1;
  }
  // Trailing empty columns can go because the decoder stops quietly at the frame's end. A later
  // frame equal to the one before shrinks to the single byte 0.
  std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(reset ? 1 : 0)};
  for (std::size_t x = 0; x < lastDrawn; ++x) frame.insert(frame.end(), columns[x].begin(), columns[x].end());
  if (frame.size() > MaxFrameSize)
    throw Exception("Frame " + std::to_string(frameIndex) + " of " + name + " codes to " +
                    std::to_string(frame.size()) + " bytes, more than the " + std::to_string(MaxFrameSize) +
                    " a frame can hold");
  return frame;
}

}  // namespace

unsigned PlainRunThresholdOf(const TPictureParts& Parts) {
  if (!Parts.HasOwnPalette) return 255;
  // First colour 16 and count 64 give 80: codes 0 to 79 stand alone, and a run can reach 176
  // pixels.
  return U16At(Parts.PaletteInfo, 2) + U16At(Parts.PaletteInfo, 4);
}

std::vector<std::uint8_t> EncodePicture(const TPictureParts& Parts, const std::vector<TFrameCodes>& Frames,
                                        const std::string& Name) {
  const unsigned width = Parts.Width, height = Parts.Height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (Frames.size() > 0xFFFF)
    throw Exception(Name + " has " + std::to_string(Frames.size()) + " frames; a picture holds at most 65535");
  const unsigned plainThreshold = PlainRunThresholdOf(Parts);

  std::vector<std::vector<std::uint8_t>> coded;
  coded.reserve(Frames.size());
  // Here shown is what the canvas holds before the frame being coded, at first all background.
  TFrameCodes shown(pixels, NotDrawn), changes(pixels);
  for (std::size_t i = 0; i < Frames.size(); ++i) {
    const TFrameCodes& frame = Frames[i];
    if (frame.size() != pixels)
      throw Exception("Frame " + std::to_string(i) + " of " + Name + " is not " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels");
    bool reset = i == 0;
    // Drawing can replace a pixel but not turn it back into background, so one drawn pixel that
    // becomes NotDrawn forces a reset.
    for (std::size_t p = 0; p < pixels && !reset; ++p) reset = shown[p] != NotDrawn && frame[p] == NotDrawn;
    // Without a reset, NotDrawn means "leave as it is": 7 over 7 becomes NotDrawn, 9 over 7 stays
    // 9.
    for (std::size_t p = 0; p < pixels; ++p) changes[p] = (reset || frame[p] != shown[p]) ? frame[p] : NotDrawn;
    coded.push_back(CodeFrame(changes, width, height, reset, plainThreshold, static_cast<unsigned>(i), Name));
    shown = frame;
  }

  // Two frames and a palette of 64 colours put the info block at 18 + 12 = 30, the palette data at
  // 38 and the first frame at 38 + 192 = 230.
  const std::size_t offsetsEnd = PictureHeaderSize + 4 * (Frames.size() + 1);
  const std::size_t paletteInfoOffset = Parts.HasOwnPalette ? offsetsEnd : 0;
  const std::size_t framesStart =
      Parts.HasOwnPalette ? offsetsEnd + PaletteInfoSize + Parts.PaletteData.size() : offsetsEnd;
  // Both palette offsets are 16-bit fields, and the data offset checked here is the larger of the
  // two.
  if (Parts.HasOwnPalette && offsetsEnd + PaletteInfoSize > 0xFFFF)
    throw Exception(Name + " has too many frames for its palette to be placed behind the frame offsets");

  std::vector<std::uint8_t> entry(Parts.Header.begin(), Parts.Header.end());
  PutU16(entry, 0, width);
  PutU16(entry, 2, height);
  PutU16(entry, 6, static_cast<unsigned>(Frames.size()));
  PutU16(entry, 14, static_cast<unsigned>(paletteInfoOffset));
  TByteWriter offsets;
  std::uint64_t offset = framesStart;
  // One pass more than there are frames writes the end of the last one: from 230, frames of 100
  // and 50 bytes give 230, 330, 380. The 64-bit sum is checked before each narrowing.
  for (std::size_t i = 0; i <= coded.size(); ++i) {
    if (offset > 0xFFFFFFFFu) throw Exception(Name + " codes to more bytes than a picture entry can address");
    offsets.U32(static_cast<std::uint32_t>(offset));
    if (i < coded.size()) offset += coded[i].size();
  }
  entry.insert(entry.end(), offsets.Bytes().begin(), offsets.Bytes().end());
  if (Parts.HasOwnPalette) {
    std::vector<std::uint8_t> info(Parts.PaletteInfo.begin(), Parts.PaletteInfo.end());
    PutU16(info, 0, static_cast<unsigned>(offsetsEnd + PaletteInfoSize));
    entry.insert(entry.end(), info.begin(), info.end());
    entry.insert(entry.end(), Parts.PaletteData.begin(), Parts.PaletteData.end());
  }
  for (const auto& frame : coded) entry.insert(entry.end(), frame.begin(), frame.end());
  return entry;
}

// Leaves HasOwnPalette false and the palette bytes unset whatever the header says;
// DecodePictureParts fills them in.
TPictureParts PicturePartsOfHeader(const std::array<std::uint8_t, PictureHeaderSize>& Header) {
  TPictureParts parts;
  parts.Header = Header;
  parts.Width = U16At(Header, 0);
  parts.Height = U16At(Header, 2);
  parts.FrameCount = U16At(Header, 6);
  return parts;
}

TPictureParts DecodePictureParts(std::span<const std::uint8_t> Bytes, const TPicture& Picture) {
  TByteReader reader(Bytes);
  const std::span<const std::uint8_t> header = reader.Bytes(PictureHeaderSize);
  std::array<std::uint8_t, PictureHeaderSize> fixed{};
  std::copy(header.begin(), header.end(), fixed.begin());
  TPictureParts parts = PicturePartsOfHeader(fixed);
  parts.HasOwnPalette = Picture.HasOwnPalette();
  if (parts.HasOwnPalette) {
    reader.Seek(Picture.PaletteInfoOffset);
    const std::span<const std::uint8_t> info = reader.Bytes(PaletteInfoSize);
    std::copy(info.begin(), info.end(), parts.PaletteInfo.begin());
    // The data offset counts from the entry's first byte, just as the reader does, so it needs no
    // adjusting.
    reader.Seek(U16At(info, 0));
    const std::span<const std::uint8_t> data = reader.Bytes(3 * static_cast<std::size_t>(Picture.ColorCount));
    parts.PaletteData.assign(data.begin(), data.end());
  }
  return parts;
}
