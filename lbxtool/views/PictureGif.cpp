#include "views/PictureGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "format/Picture.h"
#include "views/PictureColors.h"
#include "platform/Exception.h"

namespace {

// The sink behind giflib's output function, and the first exception the sink
// raised: it is held while giflib unwinds by its error codes, then raised.
struct TGifTarget {
  TSink& Sink;
  std::exception_ptr Failure;
};

int WriteToSink(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* target = static_cast<TGifTarget*>(gif->UserData);
  if (target->Failure) return 0;
  try {
    target->Sink.Write(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)));
    return count;
  } catch (...) {
    target->Failure = std::current_exception();
    return 0;
  }
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

struct TColorMapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Which index each code is written as, and the index of the background.
struct TGifCodes {
  std::array<std::uint8_t, 256> Index{};
  TColorTable Colors{};
  int Background = -1;   // -1: no pixel is background
  bool Transparent = false;
};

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
      codes.Background = static_cast<int>(c);
      return codes;
    }
  unsigned keep = 0, give = 1, best = std::numeric_limits<unsigned>::max();
  for (unsigned a = 0; a < 256 && best > 0; ++a)
    for (unsigned b = a + 1; b < 256 && best > 0; ++b)
      if (const unsigned d = Distance(plan.Drawn[a], plan.Drawn[b]); d < best) {
        best = d;
        keep = a;
        give = b;
      }
  codes.Index[give] = static_cast<std::uint8_t>(keep);
  codes.Colors[give] = BackgroundColor;
  codes.Background = static_cast<int>(give);
  return codes;
}

void Check(int result, GifFileType* gif, const TGifTarget& target, const std::string& name) {
  if (result == GIF_OK) return;
  if (target.Failure) std::rethrow_exception(target.Failure);
  throw Exception("Cannot write the GIF of " + name + ": " + GifErrorString(gif->Error));
}

}  // namespace

bool PictureGifAvailable() { return true; }

void WritePictureGif(TSink& Sink, std::span<const std::uint8_t> Bytes, const std::string& Name,
                     unsigned DelayHundredths) {
  const TPicture picture = DecodePicture(Bytes);
  if (picture.FrameCount == 0 || picture.Width == 0 || picture.Height == 0)
    throw Exception("Cannot write a GIF of " + Name + ": the picture has no frames or no pixels");
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  const TGifCodes codes = PlanGifCodes(PlanPictureColors(picture, Bytes, Name));

  std::array<GifColorType, 256> colors{};
  for (unsigned c = 0; c < 256; ++c)
    colors[c] = {static_cast<GifByteType>(RedOf(codes.Colors[c])), static_cast<GifByteType>(GreenOf(codes.Colors[c])),
                 static_cast<GifByteType>(BlueOf(codes.Colors[c]))};
  const std::unique_ptr<ColorMapObject, TColorMapFree> map(GifMakeMapObject(256, colors.data()));
  if (!map) throw Exception("Cannot write the GIF of " + Name + ": out of memory");

  TGifTarget target{Sink, nullptr};
  int error = 0;
  TGifFile gif(EGifOpen(&target, WriteToSink, &error));
  if (!gif) throw Exception("Cannot write the GIF of " + Name + ": " + GifErrorString(error));
  GifFileType* g = gif.get();
  EGifSetGifVersion(g, true);
  const int width = static_cast<int>(picture.Width), height = static_cast<int>(picture.Height);
  Check(EGifPutScreenDesc(g, width, height, 8, std::max(codes.Background, 0), map.get()), g, target, Name);

  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loopForever[] = {1, 0, 0};
  Check(EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE), g, target, Name);
  Check(EGifPutExtensionBlock(g, sizeof application, application), g, target, Name);
  Check(EGifPutExtensionBlock(g, sizeof loopForever, loopForever), g, target, Name);
  Check(EGifPutExtensionTrailer(g), g, target, Name);

  GraphicsControlBlock control{};
  control.DisposalMode = codes.Transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(std::min(DelayHundredths, 65535u));
  control.TransparentColor = codes.Transparent ? codes.Background : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);

  const std::uint8_t background = static_cast<std::uint8_t>(std::max(codes.Background, 0));
  std::vector<GifPixelType> line(picture.Width);
  TPictureCanvas canvas(picture.Width, picture.Height);
  for (unsigned i = 0; i < picture.FrameCount; ++i) {
    DrawPictureFrame(canvas, picture, PictureFrame(picture, Bytes, i, Name), i);
    Check(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), g, target, Name);
    Check(EGifPutImageDesc(g, 0, 0, width, height, false, nullptr), g, target, Name);
    for (unsigned y = 0; y < picture.Height; ++y) {
      const std::span<const std::uint8_t> row = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
      for (std::size_t x = 0; x < line.size(); ++x) line[x] = drawn[x] ? codes.Index[row[x]] : background;
      Check(EGifPutLine(g, line.data(), width), g, target, Name);
    }
  }
  GifFileType* closing = gif.release();
  const int closed = EGifCloseFile(closing, &error);
  if (target.Failure) std::rethrow_exception(target.Failure);
  if (closed != GIF_OK) throw Exception("Cannot write the GIF of " + Name + ": " + GifErrorString(error));
}
