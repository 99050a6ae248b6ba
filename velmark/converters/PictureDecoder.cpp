#include "PictureDecoder.h"

#include <algorithm>

#include "archive/LBXClasses.h"

namespace {

constexpr std::uint8_t EmptyColumn = 0xFF;
constexpr std::uint8_t PlainColumn = 0x00;
constexpr std::uint8_t RunColumn = 0x80;
// In 80 columns codes 224 to 255 are runs of 1 to 32 pixels.
constexpr unsigned RunColumnThreshold = 224;

// The colour a code is drawn in: the remapping follows the looked-up colour, not the code.
TColorTable DrawnColors(const TColorTable& colors) {
  TColorTable drawn;
  std::transform(colors.begin(), colors.end(), drawn.begin(),
                 [](TColor c) { return c == RemapSourceColor ? RemapTargetColor : c; });
  return drawn;
}

}  // namespace

TFrameDecoder::TFrameDecoder(TBitmap& Bitmap, const TColorTable& Colors, unsigned PlainRunThreshold)
    : bitmap_(Bitmap), drawn_(DrawnColors(Colors)), plainThreshold_(PlainRunThreshold) {}

unsigned TFrameDecoder::RunThreshold(std::uint8_t mode) const {
  if (mode == PlainColumn) return plainThreshold_;
  if (mode == RunColumn) return RunColumnThreshold;
  throw ELBXException("Unrecognized RLE value");
}

void TFrameDecoder::DrawFrame(const std::uint8_t* Frame, std::size_t Size) {
  frame_ = Frame;
  size_ = Size;
  std::size_t p = 1;  // behind the reset flag
  for (int x = 0; x < bitmap_.Width() && Inside(p); ++x) {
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

bool TFrameDecoder::DrawPackets(int x, std::size_t Header, std::size_t End, unsigned Threshold) {
  int row = 0;
  // A packet counts only when its codes would start inside the column.
  while (Header + 2 < End) {
    if (!Inside(Header + 1)) return false;
    const std::size_t codesEnd = Header + 2 + frame_[Header];
    row += frame_[Header + 1];
    std::size_t q = Header + 2;
    while (q < codesEnd) {
      if (!Inside(q)) return false;
      const std::uint8_t code = frame_[q];
      if (code < Threshold) {
        DrawRun(x, row, 1, code);
        q += 1;
      } else {
        // A run code in a packet's last byte takes its colour from the byte behind the packet.
        if (!Inside(q + 1)) return false;
        DrawRun(x, row, code - Threshold + 1, frame_[q + 1]);
        q += 2;
      }
    }
    Header = q;
  }
  return true;
}

void TFrameDecoder::DrawRun(int x, int& row, unsigned count, std::uint8_t code) {
  const int last = std::min(row + static_cast<int>(count), bitmap_.Height());
  for (int y = row; y < last; ++y) bitmap_.SetPixel(x, y, drawn_[code]);
  row += static_cast<int>(count);
}
