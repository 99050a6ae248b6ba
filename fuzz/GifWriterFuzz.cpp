// The GIF writer (format/Gif.h) over animations made of the input's bytes, each
// read back by the test kit's own strict reader (testkit/GifReader.h) and played
// twice, the screen kept between the passes as a viewer may keep it: every frame
// shown must be the frame given, a pixel of the transparent index showing
// nothing. The file must be well-formed: the reader refusing it is a finding.
//
// The input (past its end every byte reads as 0):
//   width - 1, height - 1 (each modulo 64), the count of indices used (1 + byte),
//   the transparent index (below 64 none, below 192 that byte modulo the count,
//   else 255), the background index, the count of frames - 1 (modulo 16)
//   then each frame: an operation byte op whose low two bits are
//     0  the frame before it again (for the first: all index 0)
//     1  the frame before it, with 1 + (op >> 2) % 4 patches
//     2  a new frame: the whole screen filled, then (op >> 2) % 4 patches
//     3  the first frame again (for the first: all index 0), with (op >> 2) % 4 patches
//   a patch: left, top, width, height (each modulo what is left of the screen), a fill
//   a fill: a kind byte; 0 one index (a byte), 1 an index from a byte for each
//   pixel, 2 noise from a seed (two bytes), 3 the transparent index (or index 0)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "GifReader.h"
#include "format/Gif.h"

namespace {

void GifFuzzExpect(bool holds, const char* what) { FuzzCheck(holds, "gif writer fuzz", what); }

class TGifFuzzInput {
 public:
  explicit TGifFuzzInput(std::span<const std::uint8_t> Bytes) : bytes_(Bytes) {}
  unsigned Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

struct TGifFuzzMovie {
  unsigned Width = 0, Height = 0, Count = 1;
  int Transparent = -1;
  std::uint8_t Background = 0;
  std::vector<std::vector<std::uint8_t>> Frames;
};

void GifFuzzFill(TGifFuzzInput& In, const TGifFuzzMovie& Movie, std::vector<std::uint8_t>& Frame, unsigned Left,
                 unsigned Top, unsigned Width, unsigned Height) {
  const unsigned kind = In.Next() % 4;
  const unsigned solid = kind == 3 ? (Movie.Transparent >= 0 ? static_cast<unsigned>(Movie.Transparent) : 0)
                         : kind == 0 ? In.Next() % Movie.Count
                                     : 0;
  std::uint32_t seed = kind == 2 ? In.Next() << 8 | In.Next() : 0;
  for (unsigned y = Top; y < Top + Height; ++y) {
    std::uint8_t* row = Frame.data() + static_cast<std::size_t>(y) * Movie.Width + Left;
    if (kind == 1) {
      for (unsigned x = 0; x < Width; ++x) row[x] = static_cast<std::uint8_t>(In.Next() % Movie.Count);
    } else if (kind == 2) {
      for (unsigned x = 0; x < Width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[x] = static_cast<std::uint8_t>((seed >> 24) % Movie.Count);
      }
    } else {
      std::fill_n(row, Width, static_cast<std::uint8_t>(solid));
    }
  }
}

TGifFuzzMovie GifFuzzMovie(std::span<const std::uint8_t> Bytes) {
  TGifFuzzInput in(Bytes);
  TGifFuzzMovie movie;
  movie.Width = 1 + in.Next() % 64;
  movie.Height = 1 + in.Next() % 64;
  movie.Count = 1 + in.Next();
  const unsigned transparent = in.Next();
  if (transparent >= 192)
    movie.Transparent = 255;
  else if (transparent >= 64)
    movie.Transparent = static_cast<int>(transparent % movie.Count);
  movie.Background = static_cast<std::uint8_t>(in.Next());
  const unsigned frames = 1 + in.Next() % 16;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(movie.Width) * movie.Height, 0);
  for (unsigned f = 0; f < frames; ++f) {
    const unsigned op = in.Next();
    unsigned patches = (op >> 2) % 4;
    if (op % 4 == 1) ++patches;
    if (op % 4 == 2) GifFuzzFill(in, movie, frame, 0, 0, movie.Width, movie.Height);
    if (op % 4 == 3 && f > 0) frame = movie.Frames[0];
    for (unsigned p = 0; op % 4 != 0 && p < patches; ++p) {
      const unsigned left = in.Next() % movie.Width, top = in.Next() % movie.Height;
      const unsigned width = 1 + in.Next() % (movie.Width - left), height = 1 + in.Next() % (movie.Height - top);
      GifFuzzFill(in, movie, frame, left, top, width, height);
    }
    movie.Frames.push_back(frame);
  }
  return movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TGifFuzzMovie movie = GifFuzzMovie({data, size});
  constexpr unsigned kDelay = 7;
  TColorTable colors{};
  for (unsigned i = 0; i < colors.size(); ++i) colors[i] = MakeColor(i, i ^ 0x5A, 255 - i);

  TMemorySink sink;
  TGifWriter writer(sink, movie.Width, movie.Height, colors, movie.Transparent, movie.Background, kDelay);
  for (const std::vector<std::uint8_t>& frame : movie.Frames) writer.Frame(frame);
  writer.Close();

  testkit::GifAnimation gif;
  try {
    gif = testkit::ReadGif(sink.Data, 2);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gif writer fuzz: the reader refuses the file: %s\n", error.what());
    std::abort();
  }
  GifFuzzExpect(gif.width == movie.Width && gif.height == movie.Height, "the screen's size");
  GifFuzzExpect(gif.background == movie.Background && gif.loops == 0, "the background or the loop");
  std::vector<std::uint8_t> rgb;
  for (const TColor color : colors)
    rgb.insert(rgb.end(), {static_cast<std::uint8_t>(RedOf(color)), static_cast<std::uint8_t>(GreenOf(color)),
                           static_cast<std::uint8_t>(BlueOf(color))});
  GifFuzzExpect(gif.colors == rgb, "the colour table");
  GifFuzzExpect(gif.frames.size() == 2 * movie.Frames.size(), "the count of frames");
  // Each frame as it must show: its indices, the transparent one showing nothing.
  std::vector<std::vector<int>> expected;
  for (const std::vector<std::uint8_t>& given : movie.Frames) {
    expected.emplace_back(given.begin(), given.end());
    if (movie.Transparent >= 0) std::replace(expected.back().begin(), expected.back().end(), movie.Transparent,
                                             testkit::kGifNothing);
  }
  for (std::size_t f = 0; f < gif.frames.size(); ++f) {
    const testkit::GifFrame& shown = gif.frames[f];
    const std::vector<int>& given = expected[f % expected.size()];
    GifFuzzExpect(shown.delay == kDelay && shown.transparent == movie.Transparent, "a frame's delay or transparency");
    if (shown.screen == given) continue;
    const auto p = static_cast<std::size_t>(std::mismatch(given.begin(), given.end(), shown.screen.begin()).first -
                                            given.begin());
    std::fprintf(stderr, "gif writer fuzz: frame %zu of %zu (pass %zu), pixel %zu, %zu: shows %d, given %d\n",
                 f % expected.size(), expected.size(), f / expected.size() + 1, p % movie.Width, p / movie.Width,
                 shown.screen[p], given[p]);
    std::abort();
  }
  return 0;
}
