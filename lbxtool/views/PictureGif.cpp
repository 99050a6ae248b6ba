/*
 * Maps a picture's colour codes to GIF indexes and writes its frames with them. The palette and
 * the background index are settled once, when the writer is made, so the colour plan must already
 * cover the whole picture. Each frame is then turned into indexes in one reused buffer and passed
 * to the GIF writer, and Close comes after the last frame.
 */
#include "views/PictureGif.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "format/Gif.h"
#include "format/Picture.h"
#include "views/PictureColors.h"
#include "platform/Exception.h"

namespace {

// Which index each code is written as, and the index of the background.
struct TGifCodes {
  std::array<std::uint8_t, 256> Index{};
  TColorTable Colors{};
  int Background = -1;   // -1: no pixel is background
  int Moved = -1;        // the code drawn with another's index, -1 for none
  bool Transparent = false;
};

// Squared distance over red, green and blue: (10, 10, 10) and (10, 12, 11) give 0 + 4 + 1 = 5.
// Taking the smaller from the larger keeps the unsigned differences from wrapping.
unsigned Distance(TColor a, TColor b) {
  const auto d = [](unsigned x, unsigned y) { return x > y ? x - y : y - x; };
  const unsigned r = d(RedOf(a), RedOf(b)), g = d(GreenOf(a), GreenOf(b)), bl = d(BlueOf(a), BlueOf(b));
  return r * r + g * g + bl * bl;
}

TGifCodes PlanGifCodes(const TPictureColors& plan) {
  TGifCodes codes;
  codes.Colors = plan.Drawn;
  for (unsigned c = 0; c < 256; ++c) codes.Index[c] = static_cast<std::uint8_t>(c);
  if (!plan.Background) return codes;
  if (plan.TransparentCode >= 0) {
    codes.Background = plan.TransparentCode;
    codes.Transparent = true;
    codes.Colors[plan.TransparentCode] = BackgroundColor;
    return codes;
  }
  // Every code is drawn: one colour must make room for the magenta background.
  for (unsigned c = 0; c < 256; ++c)
    if (plan.Drawn[c] == BackgroundColor) {
      // The entry is magenta already, so background shares it with the pixels drawn in that code;
      // Transparent stays false, or those pixels would vanish too.
      codes.Background = static_cast<int>(c);
      return codes;
    }
  unsigned keep = 0, give = 1, best = std::numeric_limits<unsigned>::max();
  // Stops at distance 0, since no closer pair can follow.
  for (unsigned a = 0; a < 256 && best > 0; ++a)
    for (unsigned b = a + 1; b < 256 && best > 0; ++b)
      if (const unsigned d = Distance(plan.Drawn[a], plan.Drawn[b]); d < best) {
        best = d;
        keep = a;
        give = b;
      }
  // If codes 4 and 9 are nearest, pixels of 9 are written as 4, and entry 9 becomes the magenta
  // that only background uses.
  codes.Index[give] = static_cast<std::uint8_t>(keep);
  codes.Moved = static_cast<int>(give);
  codes.Colors[give] = BackgroundColor;
  codes.Background = static_cast<int>(give);
  return codes;
}

}  // namespace

struct TPictureGifWriter::TState {
  TGifCodes Codes;
  std::uint8_t Background = 0;  // the index of pixels no frame has drawn
  std::unique_ptr<TGifWriter> Gif;
  std::vector<std::uint8_t> Frame;
};

TPictureGifWriter::TPictureGifWriter(TSink& Sink, const TPicture& Picture, const TPictureColors& Colors,
                                     const std::string& Name, unsigned DelayHundredths)
    : state_(std::make_unique<TState>()) {
  if (Picture.FrameCount == 0 || Picture.Width == 0 || Picture.Height == 0)
    throw Exception("Cannot write a GIF of " + Name + ": the picture has no frames or no pixels");
  TState& s = *state_;
  s.Codes = PlanGifCodes(Colors);
  // -1 becomes 0 here only to fit a byte: with no background in the plan, no pixel takes it.
  s.Background = static_cast<std::uint8_t>(std::max(s.Codes.Background, 0));
  s.Gif = std::make_unique<TGifWriter>(Sink, Picture.Width, Picture.Height, s.Codes.Colors,
                                       s.Codes.Transparent ? s.Codes.Background : -1, s.Background, DelayHundredths);
  s.Frame.resize(static_cast<std::size_t>(Picture.Width) * Picture.Height);
}

TPictureGifWriter::~TPictureGifWriter() = default;

void TPictureGifWriter::Frame(const TPictureCanvas& Canvas) {
  TState& s = *state_;
  const std::uint8_t background = s.Background;
  std::uint8_t* out = s.Frame.data();
  for (unsigned y = 0; y < Canvas.Height(); ++y, out += Canvas.Width()) {
    if (s.Codes.Moved < 0) {
      Canvas.CodesOr(y, background, {out, Canvas.Width()});
    } else {
      // With a code moved, drawn pixels must go through Index, or those of the moved code would
      // show magenta.
      const std::span<const std::uint8_t> row = Canvas.CodeRow(y), drawn = Canvas.DrawnRow(y);
      for (std::size_t x = 0; x < row.size(); ++x) out[x] = drawn[x] ? s.Codes.Index[row[x]] : background;
    }
  }
  s.Gif->Frame(s.Frame);
}

void TPictureGifWriter::Close() { state_->Gif->Close(); }
void WritePictureGif(TSink& Sink, std::span<const std::uint8_t> Bytes, const std::string& Name,
                     unsigned DelayHundredths) {
  const TPicture picture = DecodePicture(Bytes);
  if (picture.FrameCount == 0 || picture.Width == 0 || picture.Height == 0)
    throw Exception("Cannot write a GIF of " + Name + ": the picture has no frames or no pixels");
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  // The frames are drawn twice, here for the plan and again by the loop, because the palette has
  // to be known before the first frame is written.
  TPictureGifWriter gif(Sink, picture, PlanPictureColors(picture, Bytes, Name), Name, DelayHundredths);
  TFrameLoop loop(picture, Bytes, Name);
  loop.Add([&](unsigned, const TPictureCanvas& canvas) { gif.Frame(canvas); });
  loop.Finish();
  gif.Close();
}
