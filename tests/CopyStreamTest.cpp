// CopyStream moves its bytes in chunks of at most 262144 through one buffer.
#include <gtest/gtest.h>

#include "archive/FileUtils.h"
#include "platform/Streams.h"

namespace {

// A stream in memory that records the size of every read and write asked of it.
class TCountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // The count asked for is recorded before the call is passed on, so a read that comes up short is
  // listed as well.
  std::size_t Read(void* buffer, std::size_t count) override {
    reads.push_back(count);
    return TMemoryStream::Read(buffer, count);
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<std::size_t> reads, writes;
};

// i * 7 alone repeats every 256 bytes, so chunks of 262144 bytes would all look alike. The i / 251
// term shifts them: byte 0 is 0, while byte 262144 is 1044 modulo 256, which is 20. A chunk copied
// twice or out of place therefore shows.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return data;
}

}  // namespace

TEST(CopyStream, CopiesInChunksOfAtMost262144Bytes) {
  struct ChunkCase {
    std::int64_t byteCount;
    std::vector<std::size_t> chunks;
  };
  // One byte more than a full chunk costs a second call for that single byte. Zero and negative
  // counts must make no call at all, not even one for 0 bytes.
  const ChunkCase cases[] = {
      {262144, {262144}}, {262145, {262144, 1}}, {3, {3}}, {0, {}}, {-1, {}}, {-262144, {}},
  };
  // The source is longer than the largest count copied, so the position check can show that
  // nothing past the count was consumed.
  const std::vector<std::uint8_t> source = Pattern(262150);
  for (const ChunkCase& c : cases) {
    TCountingStream from(source), to;
    CopyStream(from, to, c.byteCount);
    EXPECT_EQ(from.reads, c.chunks) << c.byteCount;
    EXPECT_EQ(to.writes, c.chunks) << c.byteCount;
    const std::size_t copied = c.byteCount > 0 ? static_cast<std::size_t>(c.byteCount) : 0;
    EXPECT_EQ(to.Data(), std::vector<std::uint8_t>(source.begin(), source.begin() + copied)) << c.byteCount;
    EXPECT_EQ(from.Position(), static_cast<std::int64_t>(copied));
  }
}

TEST(CopyStream, StartsAtBothStreamsPositions) {
  // Three bytes written from position 2 replace the last two of the four and add one, so the
  // target grows to five.
  TMemoryStream from(Pattern(10)), to(std::vector<std::uint8_t>(4, 0xEE));
  from.Seek(6);
  to.Seek(2);
  CopyStream(from, to, 3);
  EXPECT_EQ(to.Data(), (std::vector<std::uint8_t>{0xEE, 0xEE, Pattern(10)[6], Pattern(10)[7], Pattern(10)[8]}));
  EXPECT_EQ(from.Position(), 9);
  EXPECT_EQ(to.Position(), 5);
}

TEST(CopyStream, ShortSourceFailsWithReadErrorAfterWritingTheEarlierChunks) {
  const std::vector<std::uint8_t> source = Pattern(262144 + 10);
  TCountingStream from(source), to;
  try {
    // One byte more than the source holds: the first chunk is complete, the second asks for 11
    // bytes and finds 10.
    CopyStream(from, to, 262144 + 11);
    FAIL() << "no error for a short source";
  } catch (const EReadError& failure) {
    EXPECT_STREQ(failure.what(), "Stream read error");
  }
  // The 10 bytes that were still there are not written. The target ends on a chunk boundary.
  EXPECT_EQ(to.writes, std::vector<std::size_t>{262144});
  EXPECT_EQ(to.Data(), std::vector<std::uint8_t>(source.begin(), source.begin() + 262144));
}
