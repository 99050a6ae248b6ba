// The decoders and encoders of the format library on bytes in memory: no file
// is read or written, so each converter's rules are checked where they live.
#include <gtest/gtest.h>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TerrainWriter.h"
#include "format/Bmp.h"
#include "format/ByteReader.h"
#include "format/ELBXException.h"
#include "format/KindDetection.h"
#include "format/LbxDirectory.h"
#include "format/Picture.h"
#include "format/Terrain.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"

namespace {

using testkit::Bytes;

testkit::FrameImage Frame(unsigned resetFlag, std::vector<testkit::CodeColumn> columns) {
  testkit::FrameImage frame;
  frame.resetFlag = resetFlag;
  frame.columns = std::move(columns);
  return frame;
}

TEST(ByteReader, ReadsLittleEndianAndRefusesToRunPastTheEnd) {
  // No two bytes are equal, so a wrong order or start shows in the value. The four reads take 1 +
  // 2 + 3 + 4 = 10 bytes and end exactly at the end.
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  TByteReader reader(bytes);
  EXPECT_EQ(reader.U8(), 0x01u);
  EXPECT_EQ(reader.U16(), 0x0302u);
  EXPECT_EQ(reader.U24(), 0x060504u);
  EXPECT_EQ(reader.U32(), 0x0A090807u);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_THROW(reader.U8(), EReadError);
  // One byte is left at position 9. A two-byte read has to fail as a whole and not return half a
  // value.
  reader.Seek(9);
  EXPECT_THROW(reader.U16(), EReadError);
  reader.Seek(1000);  // past the end: nothing there, no wrap-around
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_THROW(reader.Bytes(1), EReadError);
  // Asking for no bytes is allowed even when the reader starts at the very end.
  EXPECT_EQ(TByteReader(bytes, 10).Bytes(0).size(), 0u);
}

TEST(LbxDirectoryDecoder, OffsetsBecomeSizesAndTheReservedWordIsKept) {
  // The offsets become 24, 29, 29 and 32. The empty entry in the middle shares its start with the
  // third one.
  testkit::LbxLayout layout = testkit::LayoutFor({Bytes(5, 'a'), Bytes(0), Bytes(3, 'c')});
  layout.reserved = 0x1234;
  const TLbxDirectory directory = DecodeLbxDirectory(testkit::MakeLbx(layout), "DATA.LBX");
  EXPECT_EQ(directory.Reserved, 0x1234u);
  ASSERT_EQ(directory.Entries.size(), 3u);
  const std::int32_t first = 8 + 4 * 4;
  EXPECT_EQ(directory.Entries[0].Offset, first);
  EXPECT_EQ(directory.Entries[0].Size, 5);
  EXPECT_EQ(directory.Entries[1].Size, 0);
  EXPECT_EQ(directory.Entries[2].Offset, first + 5);
  EXPECT_EQ(directory.Entries[2].Size, 3);

  layout.offsets[1] = 1000;  // entry 1 beyond entry 2's start
  EXPECT_THROW(DecodeLbxDirectory(testkit::MakeLbx(layout), "DATA.LBX"), ELBXException);
  const Bytes whole = testkit::MakeLbx(testkit::LayoutFor({Bytes(5, 'a')}));
  // An archive with one entry has 8 + 2 * 4 = 16 bytes of header and table. Cut to 13, it ends
  // inside the end offset, which is a read error and not a fault in the directory's content.
  EXPECT_THROW(DecodeLbxDirectory(Bytes(whole.begin(), whole.begin() + 13), "DATA.LBX"), EReadError);
}

TEST(KindDetectionRules, TagsComeFromTheEntrysBytesAndTheArchiveName) {
  const Bytes picture = testkit::MakePicture({2, 2, std::nullopt, {{0, 0xFF, 0xFF}}});
  Bytes music = testkit::WithEntryHeader(testkit::FromText("FORM....XDIR"));
  const Bytes table = {2, 0, 1, 0, 'x', 'y'};
  // The stated size is taken from the bytes themselves, so the two agree. The default name and
  // index keep the terrain rule out of the way.
  auto tag = [](const Bytes& entry, const std::string& archive = "DATA.LBX", std::int32_t index = 1) {
    return DetectKindTag(entry, static_cast<std::int32_t>(entry.size()), archive, index);
  };
  EXPECT_EQ(tag(picture), ".zungfx");
  EXPECT_EQ(tag(music), ".xmi");
  EXPECT_EQ(tag(table), ".zundata");
  EXPECT_EQ(tag(testkit::FromText("nothing in particular")), ".zun");
  // The same bytes were a table a moment ago: for entry 0 the archive's name goes before the
  // content. The folder and the letter case of the name do not matter.
  EXPECT_EQ(tag(table, "game/terrain.lbx", 0), ".zunterraingfx");
  EXPECT_EQ(tag(table, "game/terrain.lbx", 1), ".zundata");
  // A directory that promises more than the file holds: a read error, not a guess.
  EXPECT_THROW(DetectKindTag(Bytes(3, 0), 30, "DATA.LBX", 1), EReadError);
}

TEST(PictureDecoder, PaletteFramesAndResetsOnTheCanvas) {
  // The palette covers codes 10 and 11. Its components are 6-bit values multiplied by four, so 63
  // becomes 252 and (40, 40, 45) becomes (160, 160, 180).
  const testkit::PicturePalette palette{10, {{63, 0, 0}, {40, 40, 45}}};
  const int _ = testkit::kNotDrawn;
  const Bytes entry = testkit::MakePicture(
      3, 2, palette,
      {Frame(0, testkit::ColumnsFromRows({{10, 11, 1}, {_, 2, _}})), Frame(0, testkit::ColumnsFromRows({{_, _, 5}})),
       Frame(1, testkit::ColumnsFromRows({{_, 7, _}}))});
  const TPicture picture = DecodePicture(entry);
  EXPECT_EQ(picture.Width, 3u);
  EXPECT_EQ(picture.Height, 2u);
  EXPECT_EQ(picture.FrameCount, 3u);
  EXPECT_TRUE(picture.HasOwnPalette());
  // 12 is 10 + 2, the first code after the picture's own colours.
  EXPECT_EQ(picture.PlainRunThreshold, 12u);
  EXPECT_EQ(picture.Colors[10], MakeColor(252, 0, 0));
  EXPECT_EQ(picture.DrawnColors()[11], RemapTargetColor);  // (160,160,180) shows green

  TPictureCanvas canvas(3, 2);
  // Lists the canvas row by row, with "-" for a pixel that no frame has drawn. The drawn flag is
  // asked first, so a code counts only where something was drawn.
  auto state = [&] {
    std::string text;
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 3; ++x)
        text += canvas.DrawnRow(y)[x] ? std::to_string(canvas.CodeRow(y)[x]) + " " : std::string("- ");
    return text;
  };
  // The frames must be drawn in order on one canvas, as each builds on what is already there.
  // Frame 1 holds a single pixel: it turns the 1 at the top right into 5 and keeps the rest.
  DrawPictureFrame(canvas, picture, PictureFrame(picture, entry, 0, "P"), 0);
  EXPECT_EQ(state(), "10 11 1 - 2 - ");
  DrawPictureFrame(canvas, picture, PictureFrame(picture, entry, 1, "P"), 1);
  EXPECT_EQ(state(), "10 11 5 - 2 - ");
  // This frame has its reset flag set, so the canvas is cleared first and nothing but its own 7
  // remains.
  DrawPictureFrame(canvas, picture, PictureFrame(picture, entry, 2, "P"), 2);
  EXPECT_EQ(state(), "- 7 - - - - ");
}

TEST(TerrainDecoder, TilesAreReadColumnByColumnAndCheckedForSize) {
  testkit::TerrainTile tile = testkit::SolidTile(3);
  // The marks sit at the top of column 19 and at row 17 of column 0. The codes lie column after
  // column, at height * x + y, so reading them row by row would find the marks elsewhere.
  tile.At(19, 0) = 9;
  tile.At(0, 17) = 8;
  testkit::TerrainTile wrong = testkit::SolidTile(1);
  // Just the height stated in the second tile is wrong. The entry keeps its length, so two tiles
  // are still counted and the fault appears when that tile is decoded.
  wrong.height = 17;
  const Bytes entry = testkit::MakeTerrainEntry({tile, wrong});
  ASSERT_EQ(TerrainTileCount(static_cast<std::int64_t>(entry.size())), 2);
  const TTerrainTile codes = DecodeTerrainTile(entry, 0);
  EXPECT_EQ(codes[TerrainTileHeight * 19 + 0], 9);
  EXPECT_EQ(codes[TerrainTileHeight * 0 + 17], 8);
  EXPECT_EQ(codes[TerrainTileHeight * 5 + 5], 3);
  EXPECT_THROW(DecodeTerrainTile(entry, 1), Exception);
  EXPECT_THROW(TerrainTileCount(static_cast<std::int64_t>(entry.size()) - 1), Exception);
}

TEST(BmpWriter, RowsGoBottomUpPaddedToFourBytes) {
  TBitmap bitmap;
  // The two pixels not set below are expected to be white, the colour of a newly sized bitmap.
  bitmap.SetSize(2, 2);
  bitmap.SetPixel(0, 0, MakeColor(1, 2, 3));
  bitmap.SetPixel(1, 1, MakeColor(4, 5, 6));
  TMemorySink sink;
  WriteBmp(sink, bitmap);
  const Bytes& bmp = sink.Data;
  ASSERT_EQ(bmp.size(), BmpFileSize(2, 2));
  // Two pixels take 6 bytes, padded to 8 per row, so the file has 54 + 2 * 8 = 70 bytes.
  ASSERT_EQ(bmp.size(), 54u + 2 * 8);
  // The header fields checked are the file size at 2, the width at 18 and the size of the pixel
  // data at 34, which counts the padding: 2 * 8 = 16.
  EXPECT_EQ(U32At(bmp, 2), bmp.size());
  EXPECT_EQ(U32At(bmp, 18), 2u);
  EXPECT_EQ(U32At(bmp, 34), 16u);
  // Bottom row first: white, then (4,5,6) as blue, green, red, then two padding bytes.
  EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 62), (Bytes{255, 255, 255, 6, 5, 4, 0, 0}));
  // The top row comes last: (1,2,3) stored as 3, 2, 1, then the white pixel and the padding.
  EXPECT_EQ(Bytes(bmp.begin() + 62, bmp.begin() + 70), (Bytes{3, 2, 1, 255, 255, 255, 0, 0}));
}

}  // namespace
