// The GIF writer on its own: frames of indices read back by Pillow, as a viewer
// shows them one after another, and only what changes written.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "format/Gif.h"

namespace {

using namespace testsupport;
using Indices = std::vector<std::uint8_t>;

struct TAnimation {
  unsigned Width = 0, Height = 0;
  int Transparent = -1;
  std::vector<Indices> Frames;
};

TColorTable Colors() {
  TColorTable colors{};
  for (unsigned i = 0; i < 256; ++i) colors[i] = MakeColor(i, (i * 7) & 255, 255 - i);
  return colors;
}

Bytes WriteGif(const TAnimation& a) {
  TMemorySink sink;
  TGifWriter gif(sink, a.Width, a.Height, Colors(), a.Transparent, 0, 10);
  for (const Indices& frame : a.Frames) gif.Frame(frame);
  gif.Close();
  return sink.Data;
}

// Writes the GIF and each frame's RGBA, and asks Pillow.
std::string Check(const TAnimation& a) {
  TempDir dir;
  const Bytes gif = WriteGif(a);
  std::ofstream(dir / "A.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif.data()),
                                                       static_cast<std::streamsize>(gif.size()));
  std::string command = "/usr/bin/python3 " MEDIA_TEST_DIR "/check_gif.py '" + (dir / "A.gif") + "'";
  const TColorTable colors = Colors();
  for (std::size_t f = 0; f < a.Frames.size(); ++f) {
    std::string rgba;
    for (const std::uint8_t index : a.Frames[f]) {
      const TColor c = colors[index];
      const bool clear = static_cast<int>(index) == a.Transparent;
      rgba += {static_cast<char>(RedOf(c)), static_cast<char>(GreenOf(c)), static_cast<char>(BlueOf(c)),
               static_cast<char>(clear ? 0 : 255)};
    }
    const std::string name = dir.Path() + "/F" + std::to_string(f) + ".rgba";
    std::ofstream(name, std::ios::binary) << rgba;
    command += " '" + name + "'";
  }
  int status = 0;
  const std::string out = Shell(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

std::string Expected(const TAnimation& a) {
  std::string lines = "frames=" + std::to_string(a.Frames.size()) + " loop=0 transparent=" +
                      (a.Transparent >= 0 ? "True" : "False") + "\n";
  for (std::size_t f = 0; f < a.Frames.size(); ++f) lines += "ok\n";
  return lines;
}

Indices Noise(unsigned Count, std::uint32_t Seed, unsigned Range = 256) {
  Indices pixels(Count);
  for (std::uint8_t& p : pixels) {
    Seed = Seed * 1664525u + 1013904223u;
    p = static_cast<std::uint8_t>((Seed >> 24) % Range);
  }
  return pixels;
}

TEST(GifWriter, PixelsComeBackThroughEveryCodeWidthAndTableRestart) {
  // Noise fills the code table many times over; a single index makes the
  // longest strings; few indices a mix; one pixel the least there is.
  const std::vector<std::pair<const char*, TAnimation>> cases = {
      {"noise", {300, 200, -1, {Noise(300 * 200, 1)}}},
      {"one index", {640, 50, -1, {Indices(640 * 50, 5)}}},
      {"three indices", {257, 131, -1, {Noise(257 * 131, 7, 3)}}},
      {"one pixel", {1, 1, -1, {Indices{200}}}},
      {"255 wide", {255, 3, -1, {Noise(255 * 3, 3)}}},
  };
  for (const auto& [name, animation] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Check(animation), Expected(animation));
  }
}

// A 12 x 8 picture with the transparent index 0: a square, the same again, the
// square moved (its old place transparent), a lone pixel far from the square,
// nothing at all, everything drawn, and the square again.
TAnimation Moving() {
  TAnimation a{12, 8, 0, {}};
  const auto square = [](unsigned left, unsigned top, std::uint8_t index) {
    Indices frame(12 * 8, 0);
    for (unsigned y = top; y < top + 3; ++y)
      for (unsigned x = left; x < left + 3; ++x) frame[y * 12 + x] = index;
    return frame;
  };
  a.Frames.push_back(square(1, 1, 9));
  a.Frames.push_back(square(1, 1, 9));
  a.Frames.push_back(square(5, 4, 9));
  Indices lone(12 * 8, 0);
  lone[11] = 40;
  a.Frames.push_back(lone);
  a.Frames.push_back(Indices(12 * 8, 0));
  a.Frames.push_back(Noise(12 * 8, 5, 200));
  for (std::uint8_t& p : a.Frames.back()) p = static_cast<std::uint8_t>(p + 1);
  a.Frames.push_back(square(1, 1, 9));
  return a;
}

TEST(GifWriter, EachFrameShowsAsGivenWhateverTheOneBefore) {
  const TAnimation moving = Moving();
  EXPECT_EQ(Check(moving), Expected(moving));
  TAnimation opaque = moving;  // the same indices with no transparent index
  opaque.Transparent = -1;
  EXPECT_EQ(Check(opaque), Expected(opaque));
}

TEST(GifWriter, FramesThatChangeLittleAreWrittenAsTheirChange) {
  // 40 frames of 100 x 100 noise, each with one pixel changed: the file is the
  // first frame and a few bytes for each of the others.
  TAnimation a{100, 100, -1, {Noise(100 * 100, 11)}};
  for (unsigned f = 1; f < 40; ++f) {
    a.Frames.push_back(a.Frames.back());
    a.Frames.back()[f * 211 % 10000] ^= 0x55;
  }
  TAnimation one = a;
  one.Frames.resize(1);
  EXPECT_LT(WriteGif(a).size(), WriteGif(one).size() + 39 * 30);
  EXPECT_EQ(Check(a), Expected(a));
}

TEST(GifWriter, SizesAGifCannotHoldAreRefused) {
  TMemorySink sink;
  EXPECT_THROW(TGifWriter(sink, 0, 5, Colors(), -1, 0, 10), std::exception);
  EXPECT_THROW(TGifWriter(sink, 65536, 1, Colors(), -1, 0, 10), std::exception);
  TGifWriter gif(sink, 2, 2, Colors(), -1, 0, 10);
  EXPECT_THROW(gif.Frame(Indices(3)), std::exception);
}

}  // namespace
