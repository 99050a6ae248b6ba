#include "format/Picture.h"

#include <algorithm>

#include "format/ByteReader.h"
#include "format/ELBXException.h"
#include "platform/Bitmap.h"

namespace {

// Without a palette of its own a picture's mode 00 columns start runs at code 255.
constexpr unsigned PlainThresholdWithoutPalette = 255;
constexpr std::uint8_t ResetToBackground = 1;

// Components are 6-bit values; stray high bits are dropped.
TColor ColorFrom6Bit(std::span<const std::uint8_t> rgb) {
  return MakeColor((rgb[0] & 0x3F) * 4, (rgb[1] & 0x3F) * 4, (rgb[2] & 0x3F) * 4);
}

// Draws the run-length coded columns of one frame, never reading past its end.
class TFrameDrawer {
 public:
  TFrameDrawer(TPictureCanvas& canvas, std::span<const std::uint8_t> frame, unsigned plainThreshold)
      : canvas_(canvas), frame_(frame), plainThreshold_(plainThreshold) {}

  void Draw() {
    std::size_t p = 1;  // behind the reset flag
    for (unsigned x = 0; x < canvas_.Width() && Inside(p); ++x) {
      const std::uint8_t mode = frame_[p];
      if (mode == EmptyColumn) {
        ++p;
        continue;
      }
      const unsigned threshold = RunThreshold(mode);
      if (!Inside(p + 1)) return;
      const std::size_t end = p + 2 + frame_[p + 1];
      if (!DrawPackets(x, p + 2, end, threshold)) return;
      p = end;  // however the packets ended
    }
  }

 private:
  unsigned RunThreshold(std::uint8_t mode) const {
    if (mode == PlainColumn) return plainThreshold_;
    if (mode == RunColumn) return RunColumnThreshold;
    throw ELBXException("Unrecognized RLE value");
  }

  // Draws the packets of column x whose first header is at header and whose bytes
  // end at end; false when the frame's data ran out on the way.
  bool DrawPackets(unsigned x, std::size_t header, std::size_t end, unsigned threshold) {
    unsigned row = 0;
    // A packet counts only when its codes would start inside the column.
    while (header + 2 < end) {
      if (!Inside(header + 1)) return false;
      const std::size_t codesEnd = header + 2 + frame_[header];
      row += frame_[header + 1];
      std::size_t q = header + 2;
      while (q < codesEnd) {
        if (!Inside(q)) return false;
        const std::uint8_t code = frame_[q];
        if (code < threshold) {
          DrawRun(x, row, 1, code);
          q += 1;
        } else {
          // A run code in a packet's last byte takes its colour from the byte behind the packet.
          if (!Inside(q + 1)) return false;
          DrawRun(x, row, code - threshold + 1, frame_[q + 1]);
          q += 2;
        }
      }
      header = q;
    }
    return true;
  }

  // Count pixels of one colour code downwards from row, clipped at the bottom edge.
  void DrawRun(unsigned x, unsigned& row, unsigned count, std::uint8_t code) {
    const unsigned last = std::min(row + count, canvas_.Height());
    for (unsigned y = row; y < last; ++y) canvas_.Draw(x, y, code);
    row += count;
  }

  bool Inside(std::size_t position) const { return position < frame_.size(); }

  TPictureCanvas& canvas_;
  std::span<const std::uint8_t> frame_;
  unsigned plainThreshold_;
};

}  // namespace

TColorTable TPicture::DrawnColors() const {
  TColorTable drawn;
  std::transform(Colors.begin(), Colors.end(), drawn.begin(),
                 [](TColor c) { return c == RemapSourceColor ? RemapTargetColor : c; });
  return drawn;
}

TPicture DecodePicture(std::span<const std::uint8_t> Bytes) {
  TByteReader reader(Bytes);
  TPicture picture;
  reader.Skip(PictureHeaderSize);
  picture.Width = U16At(Bytes, 0);
  picture.Height = U16At(Bytes, 2);
  picture.FrameCount = U16At(Bytes, 6);
  picture.PaletteInfoOffset = U16At(Bytes, 14);

  reader.Skip(4 * (static_cast<std::size_t>(picture.FrameCount) + 1));  // all offsets there before any is kept
  reader.Seek(PictureHeaderSize);
  picture.FrameOffsets.resize(picture.FrameCount + 1);
  for (std::uint32_t& offset : picture.FrameOffsets) offset = reader.U32();

  picture.Colors = BuildColorTable();
  if (!picture.HasOwnPalette()) {
    picture.PlainRunThreshold = PlainThresholdWithoutPalette;
    return picture;
  }
  TByteReader info(Bytes, picture.PaletteInfoOffset);
  const unsigned dataOffset = info.U16();
  picture.FirstColor = info.U16();
  picture.ColorCount = info.U16();
  info.U16();
  TByteReader data(Bytes, dataOffset);
  std::span<const std::uint8_t> rgb = data.Bytes(3 * static_cast<std::size_t>(picture.ColorCount));
  for (unsigned j = 0; j < picture.ColorCount && picture.FirstColor + j < picture.Colors.size(); ++j)
    picture.Colors[picture.FirstColor + j] = ColorFrom6Bit(rgb.subspan(3 * j, 3));
  picture.PlainRunThreshold = picture.FirstColor + picture.ColorCount;
  return picture;
}

std::span<const std::uint8_t> PictureFrame(const TPicture& Picture, std::span<const std::uint8_t> Bytes,
                                           unsigned Index, const std::string& Name) {
  const std::uint32_t start = Picture.FrameOffsets[Index], end = Picture.FrameOffsets[Index + 1];
  if (end < start)
    throw ELBXException("Frame " + std::to_string(Index) + " of " + Name + " ends at offset " + std::to_string(end) +
                        " before it starts at offset " + std::to_string(start));
  const std::uint32_t size = end - start;
  if (size > MaxFrameSize)
    throw ELBXException("Does not support encoded images larger than 65500 bytes, found image of size " +
                        std::to_string(size));
  return TByteReader(Bytes, start).Bytes(size);
}

void TPictureCanvas::CheckSize(unsigned Width, unsigned Height) {
  if (static_cast<std::uint64_t>(Width) * Height * 2 > MaxBitmapBytes)
    throw Exception("Cannot create a bitmap of " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " pixels: not enough memory");
}

TPictureCanvas::TPictureCanvas(unsigned Width, unsigned Height) : width_(Width), height_(Height) {
  CheckSize(Width, Height);
  codes_.assign(static_cast<std::size_t>(Width) * Height, 0);
  drawn_.assign(codes_.size(), 0);
}

void TPictureCanvas::Reset() { std::fill(drawn_.begin(), drawn_.end(), 0); }

void TPictureCanvas::CodesOr(unsigned y, std::uint8_t Background, std::span<std::uint8_t> Out) const {
  // Kept apart (no byte written may be the width or a code), the loop takes
  // many pixels a step.
  const std::uint8_t* __restrict codes = CodeRow(y).data();
  const std::uint8_t* __restrict drawn = DrawnRow(y).data();
  std::uint8_t* __restrict out = Out.data();
  const std::size_t width = width_;
  for (std::size_t x = 0; x < width; ++x) {
    const auto keep = static_cast<std::uint8_t>(0u - drawn[x]);  // FF where drawn
    out[x] = static_cast<std::uint8_t>((codes[x] & keep) | (Background & ~keep));
  }
}

void DrawPictureFrame(TPictureCanvas& Canvas, const TPicture& Picture, std::span<const std::uint8_t> Frame,
                      unsigned Index) {
  // A frame of no bytes has no reset flag: it leaves the picture as it was.
  if (Frame.empty()) return;
  if (Index > 0 && Frame[0] == ResetToBackground) Canvas.Reset();
  TFrameDrawer(Canvas, Frame, Picture.PlainRunThreshold).Draw();
}

TFrameLoop::TFrameLoop(const TPicture& Picture, std::span<const std::uint8_t> Bytes, std::string Name)
    : picture_(Picture), bytes_(Bytes), name_(std::move(Name)), canvas_(Picture.Width, Picture.Height) {}

bool TFrameLoop::Next() {
  if (next_ >= picture_.FrameCount) return false;
  const unsigned index = next_++;
  DrawPictureFrame(canvas_, picture_, PictureFrame(picture_, bytes_, index, name_), index);
  for (const TFrameWriter& write : writers_) write(index, canvas_);
  return true;
}
