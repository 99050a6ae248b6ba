// The test kit's GIF reader on files built here code by code: the code widths,
// the string given as it is added, the screen through transparency and each
// disposal, and malformed files refused for the right reason; and the GIF
// writer's codes, read by it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Bytes.h"
#include "GifReader.h"
#include "format/Gif.h"

namespace {

using testkit::Bytes;
using testkit::kGifNothing;
using testkit::ReadGif;

struct TGifTestCode {
  unsigned value, width;
};

// Codes packed least significant bit first.
Bytes GifTestPack(std::initializer_list<TGifTestCode> codes) {
  Bytes out;
  unsigned long bits = 0;
  unsigned count = 0;
  for (const TGifTestCode code : codes) {
    bits |= static_cast<unsigned long>(code.value) << count;
    for (count += code.width; count >= 8; count -= 8, bits >>= 8) out.push_back(static_cast<std::uint8_t>(bits));
  }
  if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
  return out;
}

// Each pixel a literal after a clear code, minimum code size 2: the table never grows.
Bytes GifTestLiterals(std::initializer_list<unsigned> pixels) {
  Bytes out;
  unsigned long bits = 0;
  unsigned count = 0;
  const auto put = [&](unsigned code) {
    bits |= static_cast<unsigned long>(code) << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) out.push_back(static_cast<std::uint8_t>(bits));
  };
  for (const unsigned pixel : pixels) put(4), put(pixel);
  put(5);
  if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
  return out;
}

Bytes GifTestControl(unsigned disposal, int transparent) {
  return {0x21, 0xF9, 4, static_cast<std::uint8_t>(disposal << 2 | (transparent >= 0 ? 1 : 0)), 5, 0,
          static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0), 0};
}

Bytes GifTestImage(unsigned left, unsigned top, unsigned width, unsigned height, const Bytes& codes,
                   unsigned minCodeSize = 2) {
  Bytes out = {0x2C};
  for (const unsigned value : {left, top, width, height}) testkit::PutU16LE(out, value);
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(minCodeSize));
  out.push_back(static_cast<std::uint8_t>(codes.size()));  // all fit one sub-block
  testkit::PutBytes(out, codes);
  out.push_back(0);
  return out;
}

// A GIF89a of a 2 x 2 screen, background index 1 and a global table of
// 4 colours (TableBits 1; 0 for 2 colours), the blocks given, the trailer.
Bytes GifTestFile(const std::vector<Bytes>& blocks, unsigned tableBits = 1) {
  Bytes out = testkit::FromText("GIF89a");
  testkit::PutU16LE(out, 2);
  testkit::PutU16LE(out, 2);
  testkit::PutBytes(out, {static_cast<std::uint8_t>(0x80 | tableBits), 1, 0});
  for (unsigned i = 0; i < 3 * (2u << tableBits); ++i) out.push_back(static_cast<std::uint8_t>(i * 20));
  for (const Bytes& block : blocks) testkit::PutBytes(out, block);
  out.push_back(0x3B);
  return out;
}

TEST(GifReader, CodesWidenAsTheTableFillsAndAStringMayBeGivenAsItIsAdded) {
  // 0, 1, 2 in 3 bits add codes 6 and 7; the next free code is then 8, so 3 and
  // the end code take 4 bits.
  const Bytes widening = GifTestPack({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}});
  EXPECT_EQ(testkit::DecodeGifCodes(widening, 2, 4), (std::vector<std::uint8_t>{0, 1, 2, 3}));
  // 0, then code 6 before it is in the table (0 0), then 7 the same way (0 0 0).
  const Bytes repeating = GifTestPack({{4, 3}, {0, 3}, {6, 3}, {7, 3}, {5, 4}});
  EXPECT_EQ(testkit::DecodeGifCodes(repeating, 2, 6), std::vector<std::uint8_t>(6, 0));
}

TEST(GifReader, FramesShowTransparencyAndEachDisposal) {
  // A whole frame with transparent index 2, cleared after it; one pixel with no
  // transparency, put back after it; played twice.
  const Bytes file = GifTestFile({GifTestControl(2, 2), GifTestImage(0, 0, 2, 2, GifTestLiterals({0, 2, 3, 2})),
                                  GifTestControl(3, -1), GifTestImage(1, 1, 1, 1, GifTestLiterals({1}))});
  const testkit::GifAnimation gif = ReadGif(file, 2);
  ASSERT_EQ(gif.frames.size(), 4u);
  const int N = kGifNothing;
  EXPECT_EQ(gif.frames[0].screen, (std::vector<int>{0, N, 3, N}));
  EXPECT_EQ(gif.frames[1].screen, (std::vector<int>{N, N, N, 1}));
  EXPECT_EQ(gif.frames[2].screen, (std::vector<int>{0, N, 3, N}));
  EXPECT_EQ(gif.frames[1].disposal, 3u);
  EXPECT_EQ(gif.frames[1].delay, 5u);
  EXPECT_EQ(gif.loops, -1);
  // With no transparent index the screen starts as the background, and a
  // cleared rectangle goes back to it.
  const Bytes opaque = GifTestFile({GifTestControl(2, -1), GifTestImage(0, 0, 1, 2, GifTestLiterals({0, 3})),
                                    GifTestImage(1, 0, 1, 1, GifTestLiterals({2}))});
  const testkit::GifAnimation shown = ReadGif(opaque);
  EXPECT_EQ(shown.frames[0].screen, (std::vector<int>{0, 1, 3, 1}));
  EXPECT_EQ(shown.frames[1].screen, (std::vector<int>{1, 2, 1, 1}));
}

TEST(GifReader, MalformedFilesAreRefusedForTheirFault) {
  const Bytes image = GifTestImage(0, 0, 2, 2, GifTestLiterals({0, 1, 2, 3}));
  const Bytes good = GifTestFile({GifTestControl(1, 0), image});
  ASSERT_NO_THROW(ReadGif(good));
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_THROW(ReadGif(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))), std::runtime_error)
        << "cut to " << size << " bytes";

  const auto with = [&](const std::function<void(Bytes&)>& change) {
    Bytes bent = image;
    change(bent);
    return GifTestFile({bent});
  };
  const std::vector<std::tuple<const char*, Bytes, const char*>> cases = {
      {"bytes after the trailer", [&] { Bytes b = good; b.push_back(0); return b; }(), "after the trailer"},
      {"code past the table", GifTestFile({GifTestImage(0, 0, 2, 2, GifTestPack({{4, 3}, {0, 3}, {7, 3}, {5, 3}}))}),
       "past the table"},
      {"table code after a clear",
       GifTestFile({GifTestImage(0, 0, 2, 2, GifTestPack({{4, 3}, {6, 3}, {5, 3}}))}), "no string before it"},
      {"no end code", GifTestFile({GifTestImage(0, 0, 2, 2, GifTestPack({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}}))}),
       "without an end code"},
      {"too few pixels", GifTestFile({GifTestImage(0, 0, 2, 2, GifTestLiterals({0, 1, 2}))}), "3 of 4 pixels"},
      {"too many pixels", GifTestFile({GifTestImage(0, 0, 2, 2, GifTestLiterals({0, 1, 2, 3, 0}))}),
       "after the image's last pixel"},
      {"codes after the end code", GifTestFile({GifTestImage(0, 0, 2, 2, [] {
                                                   Bytes codes = GifTestLiterals({0, 1, 2, 3});
                                                   codes.push_back(0);
                                                   return codes;
                                                 }())}),
       "after the end code"},
      {"rectangle outside the screen", GifTestFile({GifTestImage(1, 0, 2, 2, GifTestLiterals({0, 1, 2, 3}))}),
       "outside the 2 x 2 screen"},
      {"empty rectangle", GifTestFile({GifTestImage(0, 0, 0, 2, GifTestLiterals({}))}), "an empty image"},
      {"index beyond the colours", GifTestFile({image}, 0), "index 2 beyond the 2 colours"},
      {"minimum code size 9", with([](Bytes& b) { b[10] = 9; }), "minimum code size 9"},
      {"local colour table", with([](Bytes& b) { b[9] = 0x80; }), "local colour table"},
      {"interlaced", with([](Bytes& b) { b[9] = 0x40; }), "interlaced"},
      {"two controls", GifTestFile({GifTestControl(1, 0), GifTestControl(1, 0), image}), "two graphic control"},
      {"control with no image", GifTestFile({image, GifTestControl(1, 0)}), "no image after it"},
      {"disposal 5", GifTestFile({GifTestControl(5, 0), image}), "disposal 5"},
      {"no image", GifTestFile({}), "no image"},
  };
  for (const auto& [name, file, reason] : cases) {
    SCOPED_TRACE(name);
    try {
      ReadGif(file);
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
}

// A reader adds a string for the last code too, so the end code may be a bit
// wider than that code: 4,093 pixels whose neighbouring pairs all differ make
// a code each, the writer's table starts anew after 3,838 of them, and the end
// follows 255 more, once the next free code is 512. Written in 9 bits, it ended
// the codes a bit short of what a reader takes.
TEST(GifReader, TheWritersEndCodeIsAsWideAsAReaderTakesIt) {
  std::vector<std::uint8_t> pixels;  // each index, then it before each index above it: no pair twice
  for (unsigned a = 0; pixels.size() < 4093; ++a) {
    pixels.push_back(static_cast<std::uint8_t>(a));
    for (unsigned b = a + 1; b < 256; ++b) pixels.insert(pixels.end(), {std::uint8_t(a), std::uint8_t(b)});
  }
  pixels.resize(4093);
  TMemorySink sink;
  TGifWriter gif(sink, 4093, 1, TColorTable{}, -1, 0, 10);
  gif.Frame(pixels);
  gif.Close();
  const testkit::GifAnimation read = ReadGif(sink.Data);
  ASSERT_EQ(read.frames.size(), 1u);
  EXPECT_EQ(read.frames[0].screen, std::vector<int>(pixels.begin(), pixels.end()));
}

}  // namespace
