/*
 * Reads a GIF held in memory and plays it, giving a copy of the whole screen after each image is
 * drawn. ReadGif walks the blocks with a GifBytes cursor, joins each image's sub-blocks and has
 * DecodeGifCodes turn them into colour indices. Images are drawn only once the trailer has been
 * read, so the list can be played several times. A graphic control extension is held until the
 * next image takes it. Whatever the reader does not accept ends in GifRefuse, which throws, so no
 * partial result is returned.
 */
#include "GifReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testkit {

namespace {

constexpr unsigned kGifMostCodes = 4096;  // codes are at most 12 bits wide
constexpr unsigned kGifMostBits = 12;

[[noreturn]] void GifRefuse(const std::string& why) { throw std::runtime_error("GIF: " + why); }

// The file's bytes in order; reading past the end refuses the file.
class GifBytes {
 public:
  explicit GifBytes(const Bytes& data) : data_(data) {}
  std::size_t At() const { return at_; }
  bool AtEnd() const { return at_ == data_.size(); }
  // In this and the other readers, `what` only names the part being read, for the message when the
  // file is cut short.
  unsigned U8(const char* what) {
    Need(1, what);
    return data_[at_++];
  }
  unsigned U16(const char* what) {
    Need(2, what);
    const unsigned value = data_[at_] | data_[at_ + 1] << 8;
    at_ += 2;
    return value;
  }
  // The pointer leads into the file's own bytes, not to a copy; exactly `count` bytes may be read
  // from it.
  const std::uint8_t* Take(std::size_t count, const char* what) {
    Need(count, what);
    const std::uint8_t* start = data_.data() + at_;
    at_ += count;
    return start;
  }
  // Sub-blocks up to the empty one, their bytes joined (or only skipped).
  void SubBlocks(const char* what, Bytes* joined) {
    // A size byte of 1 to 255 comes before that many bytes, and a size of 0 ends the run: 02 AA BB
    // 01 CC 00 joins to AA BB CC.
    for (unsigned size; (size = U8(what)) != 0;) {
      const std::uint8_t* block = Take(size, what);
      if (joined) joined->insert(joined->end(), block, block + size);
    }
  }

 private:
  void Need(std::size_t count, const char* what) {
    // Since at_ never passes the end, the subtraction cannot wrap, whereas at_ + count might for a
    // huge count.
    if (data_.size() - at_ < count)
      GifRefuse(std::string("cut short in ") + what + " at byte " + std::to_string(at_) + " of " +
                std::to_string(data_.size()));
  }
  // Held by reference, so the bytes must outlive the reader.
  const Bytes& data_;
  std::size_t at_ = 0;
};

// One image as stored, before it is drawn.
struct GifStoredImage {
  unsigned left, top, width, height;
  unsigned disposal = 0, delay = 0;
  // Indices run from 0 to 255, so -1 matches no pixel and the image is drawn whole.
  int transparent = -1;
  std::vector<std::uint8_t> pixels;
};

struct GifControl {
  unsigned disposal = 0, delay = 0;
  int transparent = -1;
};

GifControl ReadGifControl(GifBytes& in) {
  if (const unsigned size = in.U8("a graphic control extension"); size != 4)
    GifRefuse("a graphic control extension of " + std::to_string(size) + " bytes, not 4");
  const unsigned flags = in.U8("a graphic control extension");
  GifControl control;
  // Bits 2 to 4 hold the disposal and bit 0 says whether the transparent index counts: flags of 9
  // give disposal 2 with transparency.
  control.disposal = flags >> 2 & 7;
  if (control.disposal > 3) GifRefuse("disposal " + std::to_string(control.disposal) + " is not defined");
  control.delay = in.U16("a graphic control extension");
  // The index byte is present either way, so it is read even when the flag leaves it unused.
  const unsigned transparent = in.U8("a graphic control extension");
  if (flags & 1) control.transparent = static_cast<int>(transparent);
  if (in.U8("a graphic control extension") != 0) GifRefuse("a graphic control extension of more than one block");
  return control;
}

// The loop count of a NETSCAPE2.0 extension, the identifier already read.
unsigned ReadGifLoop(GifBytes& in) {
  const unsigned size = in.U8("the loop extension");
  if (size != 3) GifRefuse("a loop sub-block of " + std::to_string(size) + " bytes, not 3");
  if (const unsigned id = in.U8("the loop extension"); id != 1)
    GifRefuse("a loop sub-block of kind " + std::to_string(id) + ", not 1");
  const unsigned loops = in.U16("the loop extension");
  // Reads on through the empty sub-block, so that the cursor stands at the next block's
  // introducer.
  in.SubBlocks("the loop extension", nullptr);
  return loops;
}

}  // namespace

// Expands LZW codes into exactly pixelCount indices. With a minimum code size of 2, clear is 4,
// end is 5 and the first added string is 6. The codes 4, 1, 6, 5 give the pixels 1, 1, 1: code 6
// is used just as it is being added, as the string of code 1 followed by its own first index.
std::vector<std::uint8_t> DecodeGifCodes(const Bytes& codes, unsigned minCodeSize, std::size_t pixelCount) {
  if (minCodeSize < 2 || minCodeSize > 8)
    GifRefuse("LZW minimum code size " + std::to_string(minCodeSize) + " is not 2 to 8");
  const unsigned clearCode = 1u << minCodeSize, endCode = clearCode + 1;
  // Each string: the code of the string one shorter, its last index, its first
  // index and its length. The codes below the clear code are the indices themselves.
  std::array<std::uint16_t, kGifMostCodes> prefix{}, length{};
  std::array<std::uint8_t, kGifMostCodes> last{}, first{};
  for (unsigned code = 0; code < clearCode; ++code) {
    last[code] = first[code] = static_cast<std::uint8_t>(code);
    length[code] = 1;
  }

  std::vector<std::uint8_t> pixels(pixelCount);
  std::size_t done = 0;
  std::size_t read = 0;  // bytes taken into the bit buffer: those that hold the codes so far
  // Codes are packed from the low bits up. At most 11 bits are left when another byte is added, so
  // no more than 19 are ever held.
  std::uint32_t buffer = 0;
  unsigned buffered = 0;
  unsigned width = minCodeSize + 1, next = endCode + 1;
  // No code since the last clear. The table starts out as a clear would leave it, so the data need
  // not begin with a clear code.
  int previous = -1;
  for (;;) {
    for (; buffered < width; buffered += 8) {
      if (read == codes.size())
        GifRefuse("the codes end without an end code, after " + std::to_string(done) + " of " +
                  std::to_string(pixelCount) + " pixels");
      buffer |= static_cast<std::uint32_t>(codes[read++]) << buffered;
    }
    const unsigned code = buffer & ((1u << width) - 1);
    buffer >>= width;
    buffered -= width;

    // The old strings stay in the arrays but are out of reach, because codes from `next` on are
    // refused until they are added again.
    if (code == clearCode) {
      width = minCodeSize + 1;
      next = endCode + 1;
      previous = -1;
      continue;
    }
    if (code == endCode) break;
    // Once the image is full, only a clear or the end code may follow.
    if (done == pixelCount) GifRefuse("code " + std::to_string(code) + " after the image's last pixel");

    unsigned string = code;  // the code whose string is given
    if (previous < 0) {
      // Clear and end were dealt with above, so what passes here is a plain index.
      if (code > endCode)
        GifRefuse("code " + std::to_string(code) + " with no string before it (the table holds only indices)");
    } else if (code == next && next < kGifMostCodes) {
      string = static_cast<unsigned>(previous);  // the string added below, given as it is added
    } else if (code >= next) {
      GifRefuse("code " + std::to_string(code) + " past the table, whose next code is " + std::to_string(next));
    }
    // A code being added right now is one pixel longer than the previous string it is built from.
    const std::size_t size = length[string] + (string != code ? 1 : 0);
    // Checked before anything is written; this is what keeps the writes below inside `pixels`.
    if (size > pixelCount - done)
      GifRefuse("the codes give more than the image's " + std::to_string(pixelCount) + " pixels");
    std::size_t at = done + length[string];
    // The chain runs from a string's last index to its first, so the pixels are filled in
    // backwards. The length ends the walk, since a single index has no meaningful prefix.
    for (unsigned walk = string;; walk = prefix[walk]) {
      pixels[--at] = last[walk];
      if (length[walk] == 1) break;
    }
    if (string != code) pixels[done + size - 1] = first[string];

    // The new string is the previous one plus the first index of the current one, which is
    // pixels[done]; so this must come after the pixels are written and before `done` moves on. The
    // first code after a clear adds nothing, nor does any code once the table is full.
    if (previous >= 0 && next < kGifMostCodes) {
      const auto before = static_cast<unsigned>(previous);
      prefix[next] = static_cast<std::uint16_t>(before);
      last[next] = pixels[done];
      first[next] = first[before];
      length[next] = static_cast<std::uint16_t>(length[before] + 1);
      // Codes widen as soon as the next one to be added no longer fits: after code 7 is added,
      // `next` is 8 and the width goes from 3 to 4. At 12 bits it stays.
      if (++next == 1u << width && width < kGifMostBits) ++width;
    }
    done += size;
    // This holds for a code that was just added too, as its table entry now exists.
    previous = static_cast<int>(code);
  }
  if (done != pixelCount)
    GifRefuse("the end code after " + std::to_string(done) + " of " + std::to_string(pixelCount) + " pixels");
  // Spare bits in the last byte are ignored, but whole bytes left over are refused.
  if (read != codes.size()) GifRefuse(std::to_string(codes.size() - read) + " bytes of codes after the end code");
  return pixels;
}

// Each pass draws over what the one before left on the screen, so the same image may give a
// different frame the second time. With no passes the file is still checked in full, but there are
// no frames.
GifAnimation ReadGif(const Bytes& file, unsigned passes) {
  GifBytes in(file);
  const std::uint8_t* signature = in.Take(6, "the header");
  if (std::memcmp(signature, "GIF89a", 6) != 0 && std::memcmp(signature, "GIF87a", 6) != 0)
    GifRefuse("no GIF89a or GIF87a header");
  GifAnimation gif;
  gif.width = in.U16("the logical screen");
  gif.height = in.U16("the logical screen");
  if (gif.width == 0 || gif.height == 0)
    GifRefuse("a screen of " + std::to_string(gif.width) + " x " + std::to_string(gif.height) + " pixels");
  const unsigned flags = in.U8("the logical screen");
  gif.background = in.U8("the logical screen");
  in.U8("the logical screen");  // aspect
  unsigned colorCount = 0;
  if (flags & 0x80) {
    // The low three bits give 2 to 256 colours: 0 means 2 colours in 6 bytes, 7 means 256 in 768.
    colorCount = 2u << (flags & 7);
    const std::uint8_t* table = in.Take(3 * colorCount, "the global colour table");
    gif.colors.assign(table, table + 3 * colorCount);
    if (gif.background >= colorCount)
      GifRefuse("background index " + std::to_string(gif.background) + " beyond the " +
                std::to_string(colorCount) + " colours");
  }

  std::vector<GifStoredImage> images;
  // Set while `control` waits for its image; it also exposes a second control, or one left over at
  // the trailer.
  bool controlled = false;
  GifControl control;
  for (;;) {
    const unsigned introducer = in.U8("the blocks before the trailer");
    if (introducer == 0x3B) {
      if (controlled) GifRefuse("a graphic control extension with no image after it");
      break;
    }
    if (introducer == 0x21) {
      const unsigned label = in.U8("an extension");
      if (label == 0xF9) {
        if (controlled) GifRefuse("two graphic control extensions before one image");
        control = ReadGifControl(in);
        controlled = true;
      } else if (label == 0xFF) {
        const unsigned size = in.U8("an application extension");
        if (size != 11) GifRefuse("an application extension's name of " + std::to_string(size) + " bytes, not 11");
        const std::uint8_t* name = in.Take(11, "an application extension");
        if (std::memcmp(name, "NETSCAPE2.0", 11) == 0) {
          // A count already read is 0 or more, as 0 is itself a valid count.
          if (gif.loops >= 0) GifRefuse("a second loop extension");
          gif.loops = static_cast<int>(ReadGifLoop(in));
        } else {
          in.SubBlocks("an application extension", nullptr);
        }
      } else {
        // Plain text is drawn by no viewer we check against, but takes the control as an image does.
        if (label == 0x01) controlled = false;
        in.SubBlocks("an extension", nullptr);
      }
      continue;
    }
    if (introducer != 0x2C)
      GifRefuse("block introducer " + std::to_string(introducer) + " at byte " + std::to_string(in.At() - 1));

    GifStoredImage image;
    image.left = in.U16("an image descriptor");
    image.top = in.U16("an image descriptor");
    image.width = in.U16("an image descriptor");
    image.height = in.U16("an image descriptor");
    const unsigned imageFlags = in.U8("an image descriptor");
    const std::string rect = std::to_string(image.width) + " x " + std::to_string(image.height) + " at " +
                             std::to_string(image.left) + ", " + std::to_string(image.top);
    if (image.width == 0 || image.height == 0) GifRefuse("an empty image, " + rect);
    // Each term is at most 65535, so the sums cannot wrap. The drawing loops rely on this check to
    // stay on the screen.
    if (image.left + image.width > gif.width || image.top + image.height > gif.height)
      GifRefuse("image " + rect + " outside the " + std::to_string(gif.width) + " x " + std::to_string(gif.height) +
                " screen");
    if (imageFlags & 0x80) GifRefuse("a local colour table (not supported)");
    if (imageFlags & 0x40) GifRefuse("an interlaced image (not supported)");
    if (colorCount == 0) GifRefuse("an image with no colour table");
    const unsigned minCodeSize = in.U8("an image's codes");
    Bytes codes;
    in.SubBlocks("an image's codes", &codes);
    image.pixels = DecodeGifCodes(codes, minCodeSize, static_cast<std::size_t>(image.width) * image.height);
    // The code size can allow more indices than there are colours: a size of 2 permits 0 to 3 even
    // with a table of two.
    for (const std::uint8_t index : image.pixels)
      if (index >= colorCount)
        GifRefuse("index " + std::to_string(index) + " beyond the " + std::to_string(colorCount) + " colours");
    // A control serves one image; those without one keep disposal 0, no delay and no transparency.
    if (controlled) {
      image.disposal = control.disposal;
      image.delay = control.delay;
      image.transparent = control.transparent;
      controlled = false;
    }
    images.push_back(std::move(image));
  }
  if (!in.AtEnd()) GifRefuse(std::to_string(file.size() - in.At()) + " bytes after the trailer");
  if (images.empty()) GifRefuse("no image");

  const std::size_t screenWidth = gif.width;
  // The first image decides what the untouched screen holds: nothing if it has a transparent
  // index, else the background colour.
  std::vector<int> screen(screenWidth * gif.height,
                          images[0].transparent >= 0 ? kGifNothing : static_cast<int>(gif.background));
  std::vector<int> before;
  for (unsigned pass = 0; pass < passes; ++pass) {
    for (const GifStoredImage& image : images) {
      // Saved before the image is drawn, so that disposal 3 can put back what lay beneath it.
      if (image.disposal == 3) before = screen;
      for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x) {
          const unsigned index = image.pixels[static_cast<std::size_t>(y) * image.width + x];
          if (static_cast<int>(index) != image.transparent)
            screen[(image.top + y) * screenWidth + image.left + x] = static_cast<int>(index);
        }
      // The frame copies the screen before disposal, which shows only in the frames that follow.
      gif.frames.push_back({image.left, image.top, image.width, image.height, image.disposal, image.delay,
                            image.transparent, screen});
      // Disposals 0 and 1 leave the image in place.
      if (image.disposal < 2) continue;
      const int cleared = image.transparent >= 0 ? kGifNothing : static_cast<int>(gif.background);
      for (unsigned y = image.top; y < image.top + image.height; ++y)
        for (std::size_t at = y * screenWidth + image.left, end = at + image.width; at < end; ++at)
          screen[at] = image.disposal == 2 ? cleared : before[at];
    }
  }
  return gif;
}

}  // namespace testkit
