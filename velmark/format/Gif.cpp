/*
 * Writes an endlessly repeating GIF animation of 256 colours, storing for each frame after the
 * first only the rectangle that has to change. The constructor writes the header, colours and loop
 * block; Frame then holds each picture back until the next is known, because how a frame is
 * removed depends on what follows it. Close has to come after the last Frame, as it writes the
 * picture still held and the trailer. Throughout, shown_ mirrors what a viewer displays. The
 * pixels pass through WriteGifPixels, which compresses them with TLzwTable and packs the codes
 * into TSubBlocks.
 */
#include "format/Gif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "format/ELBXException.h"

namespace {

constexpr unsigned kClearCode = 256, kEndCode = 257, kLastCode = 4095;
constexpr unsigned kMinCodeSize = 8;
constexpr std::uint8_t kDisposeNot = 1, kDisposeBackground = 2;

// Bytes in sub-blocks of up to 255, each after its length.
class TSubBlocks {
 public:
  explicit TSubBlocks(TSink& Sink) : sink_(Sink) {}
  void Byte(std::uint8_t Value) {
    // Slot 0 is kept for the length, so a full block goes out in one write of 256 bytes.
    block_[1 + used_++] = Value;
    if (used_ == 255) Flush();
  }
  // The last block and the empty one that ends them.
  void Finish() {
    Flush();
    const std::uint8_t end = 0;
    sink_.Write({&end, 1});
  }

 private:
  void Flush() {
    // An empty block would read as the end of the data, so none is written here, for instance when
    // Finish follows exactly 255 bytes.
    if (used_ == 0) return;
    block_[0] = static_cast<std::uint8_t>(used_);
    sink_.Write({block_.data(), used_ + 1});
    used_ = 0;
  }
  TSink& sink_;
  std::array<std::uint8_t, 256> block_{};
  unsigned used_ = 0;
};

// The strings seen so far, (prefix code, next index) -> code, in an open table
// of one word a slot: the prefix's 12 bits and the index's 8 above the code's
// 12. A slot of all ones is empty (no string has prefix 4095: the table starts
// anew as that code is given). The table has twice the slots of the codes the
// rectangle can give, so a small rectangle clears a small table.
class TLzwTable {
 public:
  explicit TLzwTable(std::size_t Pixels) {
    // At most 3838 strings, codes 258 to 4095, are stored before a clear. 100 pixels give 256
    // slots; the full 3838 give 8192. The table is thus never more than half full, and a search
    // always meets an empty slot.
    const std::size_t codes = std::min<std::size_t>(Pixels, kLastCode - kEndCode);
    while (bits_ < kMostBits && (std::size_t{1} << bits_) < 2 * codes) ++bits_;
    slots_.assign(std::size_t{1} << bits_, kEmpty);
  }
  void Clear() { std::fill(slots_.begin(), slots_.end(), kEmpty); }
  // The code of Prefix followed by Index, or -1 and the slot where it goes.
  int Find(unsigned Prefix, unsigned Index, std::size_t& Slot) const {
    const std::uint32_t key = Prefix << 8 | Index;
    // The product wraps at 32 bits and its top bits_ bits pick the slot. Collisions move on to the
    // next slot, around the end if need be.
    std::size_t slot = (key * 0x9E3779B1u) >> (32 - bits_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t word; (word = slots_[slot]) != kEmpty; slot = (slot + 1) & mask)
      if (word >> 12 == key) return static_cast<int>(word & 0xFFF);
    Slot = slot;
    return -1;
  }
  // Slot must come from a Find that failed for the same string, with no Insert or Clear in
  // between.
  void Insert(std::size_t Slot, unsigned Prefix, unsigned Index, unsigned Code) {
    // Prefix 65, index 66 and code 258 make the word 0x4142102: key 0x4142, code 0x102.
    slots_[Slot] = (Prefix << 8 | Index) << 12 | Code;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static constexpr unsigned kMostBits = 13;
  unsigned bits_ = 6;
  std::vector<std::uint32_t> slots_;
};

void WriteU16(TByteWriter& Out, unsigned Value) { Out.U16(static_cast<std::uint16_t>(Value)); }

}  // namespace

// Compresses a Width by Height rectangle whose rows start Stride bytes apart, so it can be cut
// from a wider picture without copying.
void WriteGifPixels(TSink& Sink, const std::uint8_t* Pixels, unsigned Width, unsigned Height, std::size_t Stride) {
  const std::uint8_t minCodeSize = kMinCodeSize;
  Sink.Write({&minCodeSize, 1});
  TSubBlocks blocks(Sink);
  std::uint64_t bits = 0;
  unsigned bitCount = 0;
  // Codes are packed from the lowest bit up. The clear code 256 in 9 bits sends out a byte 0 and
  // leaves a single 1 bit; index 5 then joins above it and sends out 0x0B. Fewer than 8 bits
  // remain after each call.
  const auto put = [&](unsigned code, unsigned size) {
    bits |= static_cast<std::uint64_t>(code) << bitCount;
    bitCount += size;
    while (bitCount >= 8) {
      blocks.Byte(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      bitCount -= 8;
    }
  };

  TLzwTable table(static_cast<std::size_t>(Width) * Height);
  unsigned codeSize = kMinCodeSize + 1, lastGiven = kEndCode;
  put(kClearCode, codeSize);
  int current = -1;
  for (unsigned y = 0; y < Height; ++y) {
    const std::uint8_t* row = Pixels + y * Stride;
    for (unsigned x = 0; x < Width; ++x) {
      const unsigned index = row[x];
      // current is the code of the longest known string that ends at the previous pixel; -1 occurs
      // only before the first one.
      if (current < 0) {
        current = static_cast<int>(index);
        continue;
      }
      std::size_t slot = 0;
      if (const int code = table.Find(static_cast<unsigned>(current), index, slot); code >= 0) {
        current = code;
        continue;
      }
      put(static_cast<unsigned>(current), codeSize);
      table.Insert(slot, static_cast<unsigned>(current), index, ++lastGiven);
      // Giving code 512 widens the codes from 9 to 10 bits, starting with the next one written.
      if (lastGiven >= (1u << codeSize)) ++codeSize;
      if (lastGiven == kLastCode) {
        // The clear code still goes out at the old width of 12 bits; only afterwards do both sides
        // start again at 9. current is kept, as its string has not been written yet.
        put(kClearCode, codeSize);
        table.Clear();
        codeSize = kMinCodeSize + 1;
        lastGiven = kEndCode;
      }
      current = static_cast<int>(index);
    }
  }
  if (current >= 0) put(static_cast<unsigned>(current), codeSize);
  // A reader adds a string for this last code as for any other after the
  // first, and widens its codes once its next free code (lastGiven + 1) needs it.
  if (lastGiven + 1 == (1u << codeSize)) ++codeSize;
  // If the last code given was 511, this one takes 10 bits. The width cannot reach 13, because
  // giving 4095 resets lastGiven in the loop.
  put(kEndCode, codeSize);
  if (bitCount > 0) blocks.Byte(static_cast<std::uint8_t>(bits));
  blocks.Finish();
}

TGifWriter::TGifWriter(TSink& Sink, unsigned Width, unsigned Height, const TColorTable& Colors, int Transparent,
                       std::uint8_t Background, unsigned DelayHundredths)
    : sink_(Sink), width_(Width), height_(Height), transparent_(Transparent),
      delay_(std::min(DelayHundredths, 65535u)) {
  if (Width == 0 || Height == 0 || Width > 65535 || Height > 65535)
    throw ELBXException("A GIF cannot be " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
  TByteWriter out;
  out.Tag("GIF89a");
  WriteU16(out, Width);
  WriteU16(out, Height);
  // 0xF7 announces a global table of 256 colours, so exactly that many must follow.
  out.U8(0xF7);
  out.U8(Background);
  out.U8(0);
  for (const TColor color : Colors) {
    out.U8(static_cast<std::uint8_t>(RedOf(color)));
    out.U8(static_cast<std::uint8_t>(GreenOf(color)));
    out.U8(static_cast<std::uint8_t>(BlueOf(color)));
  }
  // The NETSCAPE2.0 extension holds the repeat count; 0 means without end.
  out.U8(0x21);
  out.U8(0xFF);
  out.U8(11);
  out.Tag("NETSCAPE2.0");
  out.U8(3);
  out.U8(1);
  WriteU16(out, 0);
  out.U8(0);
  sink_.Write(out.Bytes());
  const std::size_t pixels = static_cast<std::size_t>(Width) * Height;
  // Before the first frame a viewer shows the transparent index everywhere.
  shown_.assign(pixels, static_cast<std::uint8_t>(Transparent >= 0 ? Transparent : Background));
  // Frame measures every picture against this size.
  held_.resize(pixels);
}

// Finds the smallest rectangle around all pixels that differ, with Right and Bottom exclusive. For
// equal pictures the starting values come back, Left and Top at the far edges and Right and Bottom
// 0.
TGifWriter::TRect TGifWriter::Differs(std::span<const std::uint8_t> A, std::span<const std::uint8_t> B) const {
  TRect rect{width_, height_, 0, 0};
  for (unsigned y = 0; y < height_; ++y) {
    const std::uint8_t* a = A.data() + static_cast<std::size_t>(y) * width_;
    const std::uint8_t* b = B.data() + static_cast<std::size_t>(y) * width_;
    // Past this line the row has a differing pixel, which is what stops both loops below.
    if (std::memcmp(a, b, width_) == 0) continue;
    unsigned left = 0, right = width_;
    while (a[left] == b[left]) ++left;
    while (a[right - 1] == b[right - 1]) --right;
    rect.Left = std::min(rect.Left, left);
    rect.Right = std::max(rect.Right, right);
    rect.Top = std::min(rect.Top, y);
    rect.Bottom = y + 1;
  }
  return rect;
}

// Finds the rectangle around pixels that are opaque in Now and transparent in Next. Drawing a
// transparent pixel leaves the old one visible, so these can only vanish if the frame showing Now
// is cleared when its time is up.
TGifWriter::TRect TGifWriter::Uncovered(std::span<const std::uint8_t> Now, std::span<const std::uint8_t> Next) const {
  TRect rect{width_, height_, 0, 0};
  if (transparent_ < 0) return rect;
  const auto clear = static_cast<std::uint8_t>(transparent_);
  for (unsigned y = 0; y < height_; ++y) {
    const std::uint8_t* now = Now.data() + static_cast<std::size_t>(y) * width_;
    const std::uint8_t* next = Next.data() + static_cast<std::size_t>(y) * width_;
    unsigned left = width_, right = 0;
    for (unsigned x = 0; x < width_; ++x)
      if (next[x] == clear && now[x] != clear) {
        left = std::min(left, x);
        right = x + 1;
      }
    if (right == 0) continue;
    rect.Left = std::min(rect.Left, left);
    rect.Right = std::max(rect.Right, right);
    rect.Top = std::min(rect.Top, y);
    rect.Bottom = y + 1;
  }
  return rect;
}

void TGifWriter::Frame(std::span<const std::uint8_t> Indices) {
  if (Indices.size() != held_.size()) throw ELBXException("A GIF frame of the wrong size");
  if (frames_ == 0) {
    // Kept for Close: when the animation repeats, the first picture follows the last.
    first_.assign(Indices.begin(), Indices.end());
  } else {
    // This has to precede the copy below, since it still writes the old held_. For pictures A and
    // B, Frame(B) writes A and Close writes B.
    WriteHeld(Indices);
  }
  std::copy(Indices.begin(), Indices.end(), held_.begin());
  ++frames_;
}

void TGifWriter::WriteHeld(std::span<const std::uint8_t> Next) {
  // The first frame covers the whole picture; later ones start from what differs from the display.
  TRect rect = frames_ == 1 ? TRect{0, 0, width_, height_} : Differs(shown_, held_);
  const TRect uncovered = Uncovered(held_, Next);
  const bool clear = !uncovered.Empty();
  if (clear) {
    if (rect.Empty()) {
      rect = uncovered;
    } else {
      // Clearing affects the frame's whole rectangle, so it must span both the changes and the
      // pixels to remove. Opaque pixels cleared along with them show up as differences next time
      // and are drawn again.
      rect = {std::min(rect.Left, uncovered.Left), std::min(rect.Top, uncovered.Top),
              std::max(rect.Right, uncovered.Right), std::max(rect.Bottom, uncovered.Bottom)};
    }
  }
  // The frame is still needed, because it carries its share of the delay.
  if (rect.Empty()) rect = {0, 0, 1, 1};  // unchanged: one pixel, as it is

  TByteWriter out;
  out.U8(0x21);
  out.U8(0xF9);
  out.U8(4);
  // The disposal method sits above two bits, the transparency flag in bit 0: 9 for a frame to be
  // cleared, 5 for one that stays, 4 without transparency.
  out.U8(static_cast<std::uint8_t>((clear ? kDisposeBackground : kDisposeNot) << 2 | (transparent_ >= 0 ? 1 : 0)));
  WriteU16(out, delay_);
  out.U8(static_cast<std::uint8_t>(transparent_ >= 0 ? transparent_ : 0));
  out.U8(0);
  out.U8(0x2C);
  WriteU16(out, rect.Left);
  WriteU16(out, rect.Top);
  WriteU16(out, rect.Right - rect.Left);
  WriteU16(out, rect.Bottom - rect.Top);
  out.U8(0);
  sink_.Write(out.Bytes());
  const std::size_t start = static_cast<std::size_t>(rect.Top) * width_ + rect.Left;
  const unsigned rectWidth = rect.Right - rect.Left, rectHeight = rect.Bottom - rect.Top;
  if (transparent_ < 0) {
    // Without a transparent index no pixel can be skipped, so the rectangle is read straight from
    // held_ with the full picture width as stride.
    WriteGifPixels(sink_, held_.data() + start, rectWidth, rectHeight, width_);
  } else {
    // A pixel that shows already is left transparent: longer runs of one index
    // code shorter and faster.
    const auto clearIndex = static_cast<std::uint8_t>(transparent_);
    changes_.resize(static_cast<std::size_t>(rectWidth) * rectHeight);
    std::uint8_t* out = changes_.data();
    for (unsigned y = 0; y < rectHeight; ++y, out += rectWidth) {
      const std::uint8_t* now = held_.data() + start + static_cast<std::size_t>(y) * width_;
      const std::uint8_t* before = shown_.data() + start + static_cast<std::size_t>(y) * width_;
      for (unsigned x = 0; x < rectWidth; ++x) out[x] = now[x] == before[x] ? clearIndex : now[x];
    }
    WriteGifPixels(sink_, changes_.data(), rectWidth, rectHeight, rectWidth);
  }

  // What a viewer shows next: this frame, its rectangle cleared if so marked.
  for (unsigned y = rect.Top; y < rect.Bottom; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + rect.Left;
    if (clear)
      std::fill_n(shown_.begin() + static_cast<std::ptrdiff_t>(at), rect.Right - rect.Left,
                  static_cast<std::uint8_t>(transparent_));
    else
      std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(at), rect.Right - rect.Left,
                  shown_.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void TGifWriter::Close() {
  if (frames_ == 0) throw ELBXException("A GIF needs at least one frame");
  // Passing the first picture as the next one clears whatever would otherwise show through its
  // transparent pixels on the repeat.
  WriteHeld(first_);
  const std::uint8_t trailer = 0x3B;
  sink_.Write({&trailer, 1});
}
