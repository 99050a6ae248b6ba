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

struct TPictureGifWriter::TState {
  TState(TSink& sink, const std::string& name) : Target{sink, nullptr}, Name(name) {}
  TGifTarget Target;
  std::string Name;
  TGifFile Gif;
  TGifCodes Codes;
  GifByteType Extension[4]{};
  std::vector<GifPixelType> Line;

  void Check(int result) const { ::Check(result, Gif.get(), Target, Name); }
};

TPictureGifWriter::TPictureGifWriter(TSink& Sink, const TPicture& Picture, const TPictureColors& Colors,
                                     const std::string& Name, unsigned DelayHundredths)
    : state_(std::make_unique<TState>(Sink, Name)) {
  if (Picture.FrameCount == 0 || Picture.Width == 0 || Picture.Height == 0)
    throw Exception("Cannot write a GIF of " + Name + ": the picture has no frames or no pixels");
  TState& s = *state_;
  s.Codes = PlanGifCodes(Colors);
  std::array<GifColorType, 256> colors{};
  for (unsigned c = 0; c < 256; ++c)
    colors[c] = {static_cast<GifByteType>(RedOf(s.Codes.Colors[c])), static_cast<GifByteType>(GreenOf(s.Codes.Colors[c])),
                 static_cast<GifByteType>(BlueOf(s.Codes.Colors[c]))};
  const std::unique_ptr<ColorMapObject, TColorMapFree> map(GifMakeMapObject(256, colors.data()));
  if (!map) throw Exception("Cannot write the GIF of " + Name + ": out of memory");

  int error = 0;
  s.Gif.reset(EGifOpen(&s.Target, WriteToSink, &error));
  if (!s.Gif) throw Exception("Cannot write the GIF of " + Name + ": " + GifErrorString(error));
  GifFileType* g = s.Gif.get();
  EGifSetGifVersion(g, true);
  s.Check(EGifPutScreenDesc(g, static_cast<int>(Picture.Width), static_cast<int>(Picture.Height), 8,
                            std::max(s.Codes.Background, 0), map.get()));

  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loopForever[] = {1, 0, 0};
  s.Check(EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE));
  s.Check(EGifPutExtensionBlock(g, sizeof application, application));
  s.Check(EGifPutExtensionBlock(g, sizeof loopForever, loopForever));
  s.Check(EGifPutExtensionTrailer(g));

  GraphicsControlBlock control{};
  control.DisposalMode = s.Codes.Transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(std::min(DelayHundredths, 65535u));
  control.TransparentColor = s.Codes.Transparent ? s.Codes.Background : NO_TRANSPARENT_COLOR;
  EGifGCBToExtension(&control, s.Extension);
  s.Line.resize(Picture.Width);
}

TPictureGifWriter::~TPictureGifWriter() = default;

void TPictureGifWriter::Frame(const TPictureCanvas& Canvas) {
  TState& s = *state_;
  GifFileType* g = s.Gif.get();
  const int width = static_cast<int>(Canvas.Width()), height = static_cast<int>(Canvas.Height());
  const std::uint8_t background = static_cast<std::uint8_t>(std::max(s.Codes.Background, 0));
  s.Check(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, sizeof s.Extension, s.Extension));
  s.Check(EGifPutImageDesc(g, 0, 0, width, height, false, nullptr));
  for (unsigned y = 0; y < Canvas.Height(); ++y) {
    const std::span<const std::uint8_t> row = Canvas.CodeRow(y), drawn = Canvas.DrawnRow(y);
    for (std::size_t x = 0; x < s.Line.size(); ++x) s.Line[x] = drawn[x] ? s.Codes.Index[row[x]] : background;
    s.Check(EGifPutLine(g, s.Line.data(), width));
  }
}

void TPictureGifWriter::Close() {
  TState& s = *state_;
  int error = 0;
  const int closed = EGifCloseFile(s.Gif.release(), &error);
  if (s.Target.Failure) std::rethrow_exception(s.Target.Failure);
  if (closed != GIF_OK) throw Exception("Cannot write the GIF of " + s.Name + ": " + GifErrorString(error));
}

void WritePictureGif(TSink& Sink, std::span<const std::uint8_t> Bytes, const std::string& Name,
                     unsigned DelayHundredths) {
  const TPicture picture = DecodePicture(Bytes);
  if (picture.FrameCount == 0 || picture.Width == 0 || picture.Height == 0)
    throw Exception("Cannot write a GIF of " + Name + ": the picture has no frames or no pixels");
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  TPictureGifWriter gif(Sink, picture, PlanPictureColors(picture, Bytes, Name), Name, DelayHundredths);
  TFrameLoop loop(picture, Bytes, Name);
  loop.Add([&](unsigned, const TPictureCanvas& canvas) { gif.Frame(canvas); });
  loop.Finish();
  gif.Close();
}
