// The PNG encoder on its own: the chunks it writes, and failures that come from
// the sink or from the arguments rather than from libpng.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "format/Png.h"

namespace {

// A sink that takes Limit bytes and then fails.
class TFailingSink : public TSink {
 public:
  explicit TFailingSink(std::size_t limit) : limit_(limit) {}
  void Write(std::span<const std::uint8_t> Bytes) override {
    if (taken_ + Bytes.size() > limit_) throw std::runtime_error("Stream write error");
    taken_ += Bytes.size();
  }
  using TSink::Write;

 private:
  std::size_t limit_;
  std::size_t taken_ = 0;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

void Stripes(unsigned, std::span<std::uint8_t> row) {
  for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<std::uint8_t>(x % 3);
}

}  // namespace

TEST(PngEncoder, IndexedFileHasItsPaletteAndTransparencyChunksInOrder) {
  TMemorySink sink;
  const TColor colors[] = {MakeColor(255, 0, 255), MakeColor(1, 2, 3), MakeColor(250, 251, 252)};
  const std::uint8_t alpha[] = {0};
  WriteIndexedPng(sink, 5, 4, colors, alpha, Stripes);
  const std::string file = Text(sink.Data);
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const std::size_t header = file.find("IHDR"), palette = file.find("PLTE"), trns = file.find("tRNS"),
                    data = file.find("IDAT"), end = file.find("IEND");
  ASSERT_NE(palette, std::string::npos);
  ASSERT_NE(trns, std::string::npos);
  EXPECT_LT(header, palette);
  EXPECT_LT(palette, trns);
  EXPECT_LT(trns, data);
  EXPECT_LT(data, end);
  // PLTE: length 9, then the three colours as given.
  EXPECT_EQ(file.substr(palette - 4, 4), std::string("\0\0\0\x09", 4));
  EXPECT_EQ(file.substr(palette + 4, 9), std::string("\xff\x00\xff\x01\x02\x03\xfa\xfb\xfc", 9));
  // tRNS: one alpha value, 0.
  EXPECT_EQ(file.substr(trns - 4, 9), std::string("\0\0\0\x01tRNS\0", 9));
}

TEST(PngEncoder, SinkFailureIsRaisedOnceLibpngHasFinished) {
  // Failing at the signature, in the header chunks and in the image data alike.
  for (std::size_t limit : {0u, 8u, 40u, 60u}) {
    TFailingSink sink(limit);
    EXPECT_THROW(WriteRgbPng(sink, 64, 64, [](unsigned y, std::span<std::uint8_t> row) {
                   for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<std::uint8_t>(x * 7 + y);
                 }),
                 std::runtime_error)
        << limit;
  }
}

TEST(PngEncoder, RefusesSizesAndPalettesPngCannotHold) {
  TMemorySink sink;
  const TColor one[] = {MakeColor(0, 0, 0)};
  const std::uint8_t twoAlphas[] = {0, 0};
  EXPECT_THROW(WriteIndexedPng(sink, 0, 4, one, {}, Stripes), std::runtime_error);
  EXPECT_THROW(WriteIndexedPng(sink, 4, 4, {}, {}, Stripes), std::runtime_error);
  EXPECT_THROW(WriteIndexedPng(sink, 4, 4, one, twoAlphas, Stripes), std::runtime_error);
  EXPECT_THROW(WriteRgbaPng(sink, 3, 0, Stripes), std::runtime_error);
  EXPECT_TRUE(sink.Data.empty());
}
