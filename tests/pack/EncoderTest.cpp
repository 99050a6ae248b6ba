// The encoders and readers that pack uses, each against its decoder: pictures
// drawn back by the picture decoder, VOC time constants, listings read back,
// BMP and PNG files read back.
#include <gtest/gtest.h>

#include "format/BmpReader.h"
#include "format/KindDetection.h"
#include "format/Picture.h"
#include "format/PictureEncoder.h"
#include "format/Png.h"
#include "format/PngReader.h"
#include "format/RecordTable.h"
#include "format/RecordTableParser.h"
#include "format/Sink.h"
#include "format/Voc.h"
#include "format/VocEncoder.h"
#include "Bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small fixed pseudo-random sequence.
struct TDice {
  // Must not start at 0, which the shifts would keep at 0 for good. Roll gives 0 to below - 1, so
  // below must not be 0 either.
  std::uint32_t state;
  unsigned Roll(unsigned below) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % below;
  }
};

TPictureParts Parts(unsigned width, unsigned height, int firstColor = -1, unsigned colorCount = 0) {
  TPictureParts parts;
  parts.Width = width;
  parts.Height = height;
  parts.Header.fill(0x5A);
  // A firstColor of -1 means no palette of its own. Otherwise first colour and count are stored as
  // 16-bit words, low byte first, so a count of 256 becomes 0, 1. Each colour takes three bytes of
  // PaletteData.
  if (firstColor >= 0) {
    parts.HasOwnPalette = true;
    parts.PaletteInfo = {0, 0, static_cast<std::uint8_t>(firstColor), static_cast<std::uint8_t>(firstColor >> 8),
                         static_cast<std::uint8_t>(colorCount), static_cast<std::uint8_t>(colorCount >> 8), 7, 7};
    parts.PaletteData.assign(3 * colorCount, 33);
  }
  return parts;
}

// Draws every frame of the entry and checks the canvas against the frame codes.
void ExpectDrawnBack(const Bytes& entry, const std::vector<TFrameCodes>& frames, unsigned width, unsigned height) {
  EXPECT_EQ(DetectKindTag(entry, static_cast<std::int32_t>(entry.size()), "X.LBX", 1), ".zungfx");
  const TPicture picture = DecodePicture(entry);
  ASSERT_EQ(picture.FrameCount, frames.size());
  // One canvas serves all frames in order, as a later frame may hold only its changes. Each
  // element of frames is a whole picture, row by row, so it is compared with everything drawn so
  // far.
  TPictureCanvas canvas(width, height);
  for (unsigned i = 0; i < frames.size(); ++i) {
    DrawPictureFrame(canvas, picture, PictureFrame(picture, entry, i, "X"), i);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const std::int16_t want = frames[i][static_cast<std::size_t>(y) * width + x];
        ASSERT_EQ(canvas.DrawnRow(y)[x], want != NotDrawn ? 1 : 0) << "frame " << i << " at " << x << "," << y;
        if (want != NotDrawn) {
          ASSERT_EQ(canvas.CodeRow(y)[x], want) << "frame " << i << " at " << x << "," << y;
        }
      }
  }
}

}  // namespace

TEST(PictureEncoder, FramesOfEveryKindAreDrawnBackExactly) {
  struct {
    const char* name;
    TPictureParts parts;
    unsigned codes;  // codes drawn are below this
  } cases[] = {
      {"no palette: runs only of code 255", Parts(13, 40), 256},
      {"palette of 256 colours: no runs in mode 00", Parts(9, 30, 0, 256), 256},
      {"palette of 5 colours from 10: threshold 15", Parts(11, 20, 10, 5), 256},
      {"palette of no colours: threshold 0", Parts(7, 12, 0, 0), 256},
      {"tall: gaps of more than 255 rows", Parts(3, 700), 40},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDice dice{12345};
    const unsigned w = c.parts.Width, h = c.parts.Height;
    std::vector<TFrameCodes> frames;
    // Declared outside the loop so that each frame starts as a copy of the one before; the first
    // sets every run, later ones about a third.
    TFrameCodes frame(static_cast<std::size_t>(w) * h, NotDrawn);
    for (int f = 0; f < 6; ++f) {
      // Runs of one code, single pixels, background between them; some frames clear pixels again.
      for (std::size_t p = 0; p < frame.size();) {
        // p runs on from row to row, so 400 pixels in the picture 3 wide span some 133 rows, and
        // unchanged runs lengthen the gaps. Long runs also keep a 700-row column within the 255
        // bytes it can hold.
        const unsigned length = 1 + dice.Roll(h > 300 ? 400 : 9);
        const unsigned what = dice.Roll(4);
        const std::int16_t code = what == 0 ? NotDrawn : static_cast<std::int16_t>(dice.Roll(c.codes));
        const bool change = f == 0 || dice.Roll(3) == 0;
        for (unsigned k = 0; k < length && p < frame.size(); ++k, ++p)
          if (change) frame[p] = code;
      }
      frames.push_back(frame);
    }
    ExpectDrawnBack(EncodePicture(c.parts, frames, "X"), frames, w, h);
  }
}

TEST(PictureEncoder, LaterFramesCodeOnlyTheirChangesAndResetWhereBackgroundReturns) {
  const TPictureParts parts = Parts(20, 20);
  TFrameCodes first(400, 7), oneMore = first, cleared = first;
  oneMore[5 * 20 + 3] = 9;
  // Copied from first, not from oneMore, so the third frame both puts 7 back at row 5, column 3
  // and returns pixel 0 to background.
  cleared[0] = NotDrawn;
  const Bytes entry = EncodePicture(parts, {first, oneMore, cleared}, "X");
  const TPicture picture = DecodePicture(entry);
  // The bytes expected of frame 1 are 0 for no reset, 0xFF for each of columns 0 to 2, then for
  // column 3 mode 0x00, 3 bytes to follow, 1 code, 5 rows skipped, and the code 9. Columns 4 to 19
  // are unchanged and take no bytes.
  const auto frame = [&](unsigned i) { return PictureFrame(picture, entry, i, "X"); };
  // Column 3 alone: reset flag, three empty columns, a column of one packet of one code.
  EXPECT_EQ(Bytes(frame(1).begin(), frame(1).end()), (Bytes{0, 0xFF, 0xFF, 0xFF, 0x00, 3, 1, 5, 9}));
  // A frame can add codes but not take one away, so background returning at pixel 0 needs a reset
  // and the rest drawn again.
  EXPECT_EQ(frame(2)[0], 1);
  EXPECT_EQ(frame(0)[0], 1);
  ExpectDrawnBack(entry, {first, oneMore, cleared}, 20, 20);
}

TEST(PictureEncoder, KeepsTheUnreadHeaderFieldsAndThePaletteBytes) {
  TPictureParts parts = Parts(4, 4, 16, 2);
  parts.PaletteData = {1, 2, 3, 63, 62, 61};
  const Bytes entry = EncodePicture(parts, {TFrameCodes(16, 17)}, "X");
  for (std::size_t at : {4, 5, 8, 9, 10, 11, 12, 13, 16, 17}) EXPECT_EQ(entry[at], 0x5A) << at;
  const TPicture picture = DecodePicture(entry);
  EXPECT_EQ(picture.FirstColor, 16u);
  EXPECT_EQ(picture.ColorCount, 2u);
  // Code 17 is the second own colour, 16 + 1, stored as 63, 62, 61. Stored levels are multiplied
  // by 4, giving 252, 248, 244.
  EXPECT_EQ(picture.Colors[17], MakeColor(63 * 4, 62 * 4, 61 * 4));
  EXPECT_EQ(entry[picture.PaletteInfoOffset + 6], 7);  // the info block's last word kept
}

TEST(PictureEncoder, RefusesAColumnThatNeedsMoreThan255Bytes) {
  // 300 rows alternating between two codes at or above both thresholds' reach.
  TFrameCodes frame(300);
  // No two neighbours are equal, so runs save nothing and 300 rows take at least 300 bytes.
  for (std::size_t y = 0; y < frame.size(); ++y) frame[y] = static_cast<std::int16_t>(y % 2 ? 250 : 251);
  try {
    EncodePicture(Parts(1, 300), {frame}, "PIC_003.zungfx");
    FAIL() << "no refusal";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Column 0 of frame 0 of PIC_003.zungfx needs more than the 255 bytes a column can hold");
  }
}

TEST(VocEncoder, EveryTimeConstantIsFoundAgainByItsRate) {
  // The rate is 1000000 / (256 - tc) rounded down, from 3906 for 0 to 1000000 for 255, and no two
  // constants share one. An 8-bit counter would wrap after 255 and never end the loop.
  for (unsigned tc = 0; tc <= 255; ++tc)
    EXPECT_EQ(TimeConstantForRate(SampleRateFromTimeConstant(static_cast<std::uint8_t>(tc))), tc);
  EXPECT_EQ(TimeConstantForRate(22050), std::nullopt);
  EXPECT_EQ(TimeConstantForRate(7813), std::nullopt);  // time constant 128 gives 7812
  // 22050 lies between 1000000 / 46 and 1000000 / 45, so both neighbours are named; beyond either
  // end of the range there is one.
  EXPECT_EQ(NearestTimeConstantRates(22050), "21739 Hz and 22222 Hz");
  EXPECT_EQ(NearestTimeConstantRates(3000), "3906 Hz");
  EXPECT_EQ(NearestTimeConstantRates(2000000), "1000000 Hz");
}

TEST(VocEncoder, BlocksWalkBackAsTheyWereGiven) {
  TVocParts parts;
  // The 29, low byte first, is where the blocks begin: 26 bytes of header and the 3 of Gap.
  parts.VocHeader = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e', ' ',
                     'F', 'i', 'l', 'e', 0x1A, 29, 0, 0x0A, 0x01, 0x29, 0x11};
  parts.Gap = {1, 2, 3};
  parts.Tail = {9, 9};
  std::vector<TVocBlockSource> blocks(3);
  blocks[0].Type = 5;
  blocks[0].Data = {'h', 'i'};
  blocks[1].Type = 1;
  blocks[1].TimeConstant = 156;
  blocks[1].Data = Bytes(1000, 0x80);
  blocks[2].Type = 9;
  blocks[2].SampleRate = 22050;
  blocks[2].BitsPerSample = 16;
  blocks[2].Channels = 2;
  blocks[2].Reserved = {1, 2, 3, 4};
  blocks[2].Data = Bytes(8, 1);
  const Bytes entry = EncodeVocEntry(parts, blocks, "S");
  EXPECT_EQ(DetectKindTag(entry, static_cast<std::int32_t>(entry.size()), "S.LBX", 0), ".voc");
  TVocReader reader(std::span<const std::uint8_t>(entry).subspan(16));
  TVocBlock block;
  ASSERT_TRUE(reader.Next(block));
  EXPECT_EQ(block.Type, 5);
  EXPECT_EQ(block.Length, 2u);
  ASSERT_TRUE(reader.Next(block));
  // 1000000 / (256 - 156) = 10000. Length counts the samples alone, without the rate and codec
  // bytes a type 1 block also stores.
  EXPECT_EQ(block.Format.SampleRate, 10000u);
  EXPECT_EQ(block.Length, 1000u);
  ASSERT_TRUE(reader.Next(block));
  EXPECT_EQ(block.Format.SampleRate, 22050u);
  EXPECT_EQ(block.Format.Channels, 2);
  EXPECT_EQ(block.Format.BitsPerSample, 16);
  // The reserved bytes stand just before the samples. Stepping back from block.Data works only
  // because it points into entry and not at a copy.
  EXPECT_EQ(Bytes(block.Data.data() - 4, block.Data.data()), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(reader.Next(block));
  // The encoder itself adds the 0 that ends the blocks; Tail follows it and is not read as a
  // block.
  EXPECT_EQ(Bytes(entry.end() - 3, entry.end()), (Bytes{0, 9, 9}));
}

TEST(VocEncoder, WavChunksOfOddLengthAndUnknownTagsArePassedOver) {
  Bytes wav = testkit::FromText("RIFF");
  testkit::PutU32LE(wav, 0);
  testkit::PutText(wav, "WAVELIST");
  testkit::PutU32LE(wav, 3);
  testkit::PutText(wav, "abc");
  testkit::PutU8(wav, 0);  // padding to an even length
  testkit::PutText(wav, "fmt ");
  testkit::PutU32LE(wav, 16);
  // Four 32-bit words hold six fields: 0x10001 is format 1 and 1 channel, then come rate and bytes
  // per second, and 0x80001 is 1 byte per sample frame and 8 bits.
  for (unsigned v : {0x10001u, 11025u, 11025u, 0x80001u}) testkit::PutU32LE(wav, v);
  testkit::PutText(wav, "data");
  testkit::PutU32LE(wav, 5);
  testkit::PutText(wav, "12345");
  const TWavAudio audio = DecodeWav(wav, "W");
  EXPECT_EQ(audio.SampleRate, 11025u);
  EXPECT_EQ(audio.Channels, 1);
  EXPECT_EQ(audio.BitsPerSample, 8);
  EXPECT_EQ(std::string(audio.Samples.begin(), audio.Samples.end()), "12345");
}

TEST(RecordTableParser, ListingsReadBackToTheirTables) {
  // Line breaks inside the characters of a record are passed over with them.
  const Bytes breaks{3, 0, 4, 0, 'A', 13, 10, 0, 'B', 0x80, 'R', 'e', 'c', 0, 0, 0xFF};
  // A table opens with two words, record count and record length, here 3 records of 4 bytes. The
  // 13 and 10 in the first one must survive although they also end lines in the listing.
  EXPECT_EQ(ParseRecordListing(ListRecordTable(breaks), "T"), breaks);
  const Bytes tables[] = {
      {3, 0, 0, 0},                                       // records of no bytes
      {0, 0, 12, 0},                                      // no records
      {11, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},   // two-digit indexes
      {2, 0, 3, 0, 'a', 'b', 'c', 0xC4, 0, 0x20},         // no zero byte, a high byte
  };
  for (const Bytes& table : tables) {
    const std::string listing = ListRecordTable(table);
    EXPECT_EQ(ParseRecordListing(listing, "T"), table) << listing;
    // With the line ends an editor may leave: LF alone, and a blank line at the end.
    std::string unix;
    for (char c : listing)
      if (c != '\r') unix += c;
    EXPECT_EQ(ParseRecordListing(unix + "\n", "T"), table) << unix;
  }
}

TEST(RecordTableParser, TheHexColumnDecidesWhenTheCharactersWereNotUpdated) {
  const Bytes table{1, 0, 3, 0, 'A', 'B', 0};
  std::string listing = ListRecordTable(table);
  // Only the hex changes while the A among the characters stays, and the record must read back
  // with 0x5A, a Z.
  listing.replace(listing.find("41,42"), 5, "5a,42");
  EXPECT_EQ(ParseRecordListing(listing, "T"), (Bytes{1, 0, 3, 0, 'Z', 'B', 0}));
}

TEST(ImageReaders, BmpOfEightBitsAndTopDownRowsAndPngWithTransparency) {
  // 8-bit, 3 x 2, two colours, bottom row first.
  Bytes bmp = testkit::FromText("BM");
  testkit::PutU32LE(bmp, 0);
  testkit::PutU32LE(bmp, 0);
  testkit::PutU32LE(bmp, 14 + 40 + 8);
  for (std::uint32_t v : {40u, 3u, 2u, 0x00080001u, 0u, 0u, 0u, 0u, 2u, 0u}) testkit::PutU32LE(bmp, v);
  for (std::uint32_t v : {0x00112233u, 0x00AABBCCu}) testkit::PutU32LE(bmp, v);
  // Rows are padded to 4 bytes and the first one stored is the bottom: 0, 1, 0 is y = 1, and 1, 1,
  // 0 is y = 0.
  testkit::PutBytes(bmp, {0, 1, 0, 0, 1, 1, 0, 0});
  const TImage eight = DecodeBmp(bmp, "E");
  EXPECT_EQ(eight.At(0, 1), MakeColor(0x11, 0x22, 0x33));
  EXPECT_EQ(eight.At(1, 1), MakeColor(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(eight.At(0, 0), MakeColor(0xAA, 0xBB, 0xCC));
  // The same as 24 bits, top row first.
  Bytes top = testkit::FromText("BM");
  testkit::PutU32LE(top, 0);
  testkit::PutU32LE(top, 0);
  testkit::PutU32LE(top, 54);
  for (std::uint32_t v : {40u, 3u, static_cast<std::uint32_t>(-2), 0x00180001u, 0u, 0u, 0u, 0u, 0u, 0u})
    testkit::PutU32LE(top, v);
  testkit::PutBytes(top, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0});
  const TImage topDown = DecodeBmp(top, "T");
  EXPECT_EQ(topDown.At(0, 0), MakeColor(3, 2, 1));
  EXPECT_EQ(topDown.At(2, 1), MakeColor(1, 2, 3));
  // The byte cut off is only row padding, yet the image must be refused.
  top.resize(top.size() - 1);
  EXPECT_THROW(DecodeBmp(top, "T"), std::exception);

  TMemorySink png;
  const TColor colors[] = {MakeColor(1, 2, 3), MakeColor(200, 100, 50)};
  // One alpha for two colours: index 0 is clear, and index 1, past the end of the list, is opaque.
  const std::uint8_t alpha[] = {0};
  WriteIndexedPng(png, 2, 1, colors, alpha, [](unsigned, std::span<std::uint8_t> row) {
    row[0] = 0;
    row[1] = 1;
  });
  const TImage read = DecodePng(png.Data, "P");
  EXPECT_TRUE(read.IsClear(0, 0));
  EXPECT_FALSE(read.IsClear(1, 0));
  EXPECT_EQ(read.At(1, 0), MakeColor(200, 100, 50));
}
