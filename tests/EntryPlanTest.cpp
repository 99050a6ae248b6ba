// The entry model: one kind per entry and the files it becomes, in order, with
// their formats; the plan velmark's exporters carry out is the list of files
// they write.
#include <gtest/gtest.h>

#include <algorithm>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TerrainWriter.h"
#include "TestSupport.h"
#include "VocWriter.h"
#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "format/Picture.h"
#include "format/Terrain.h"

namespace {

using namespace testsupport;
using testkit::Bytes;
using testkit::WriteBytes;

// The frames hold one byte each, which is enough because the test that uses them plans their files
// from the frame count and does not export them.
Bytes SmallPicture(unsigned frames) {
  return testkit::MakePicture(testkit::PictureLayout{2, 2, std::nullopt, std::vector<Bytes>(frames, Bytes{0})});
}

// The sound block and the text block become one file each, numbered in block order. The terminator
// ends the list and yields none.
Bytes Sound() {
  return testkit::WithEntryHeader(testkit::MakeVoc(
      {testkit::VocSoundBlock(156, Bytes(12, 0x80)), testkit::VocTextBlock("hi"), testkit::VocTerminator()}));
}

// A cut-down TPlannedFile with just the name and the format, so that expected lists can be written
// in braces and compared as whole vectors.
struct TPlanned {
  std::string Name;
  TFileFormat Format;
};

std::vector<TPlanned> Files(const TOutputPlan& plan) {
  std::vector<TPlanned> files;
  for (const TPlannedFile& file : plan.Files) files.push_back({file.Name, file.Format});
  return files;
}

// The comparison of vectors and GoogleTest's printing find this operator and PrintTo through the
// namespace of TPlanned, so both have to stay beside the type.
bool operator==(const TPlanned& a, const TPlanned& b) { return a.Name == b.Name && a.Format == b.Format; }
void PrintTo(const TPlanned& p, std::ostream* os) { *os << p.Name << "/" << static_cast<int>(p.Format); }

}  // namespace

TEST(EntryPlan, EachKindIsDecidedOnceAndNamesItsFilesInOrderWithTheirFormats) {
  TempDir dir;
  // Entry 3 of MUSIC.LBX stands for a song; the kept songs go by name only.
  const Bytes song = testkit::WithEntryHeader(Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'D', 'I', 'R'});
  // The position in this list decides the number in each file name. The second entry starts with
  // the little-endian words 1 and 2, followed by 1 * 2 = 2 bytes, which makes it a table.
  testkit::WriteBytes(dir / "MUSIC.LBX", testkit::MakeLbx({SmallPicture(2), Bytes{1, 0, 2, 0, 7, 8}, Sound(), song, Bytes{},
                                                  testkit::FromText("plain")}));
  // Terrain is recognised by the archive's name together with entry index 0, so it needs a file of
  // its own.
  testkit::WriteBytes(dir / "TERRAIN.LBX",
             testkit::MakeLbx({testkit::MakeTerrainEntry({testkit::SolidTile(1), testkit::SolidTile(2)})}));
  TLBXFile music(dir / "MUSIC.LBX");
  music.ReadDirectory(true);
  TLBXFile terrain(dir / "TERRAIN.LBX");
  terrain.ReadDirectory(true);

  using F = TFileFormat;
  struct TCase {
    const TLBXFileContents* entry;
    TEntryKind kind;
    // The expected files for each picture format. Just the .bmp names and formats change to PNG;
    // sounds, texts, songs, tables and plain data are the same in both lists.
    std::vector<TPlanned> bmp, png;
  };
  // The cases hold plain pointers to entries owned by the two archives, so the archives must be
  // read first and must outlive this list.
  const std::vector<TCase> cases = {
      {music.Items(0), TEntryKind::Picture, {{"MUSIC_000_000.bmp", F::Bmp}, {"MUSIC_000_001.bmp", F::Bmp}},
       {{"MUSIC_000_000.png", F::Png}, {"MUSIC_000_001.png", F::Png}}},
      {music.Items(1), TEntryKind::Table, {{"MUSIC_001.zundata", F::Listing}}, {{"MUSIC_001.zundata", F::Listing}}},
      {music.Items(2), TEntryKind::Sound, {{"MUSIC_002_000.wav", F::Wav}, {"MUSIC_002_001.txt", F::Text}},
       {{"MUSIC_002_000.wav", F::Wav}, {"MUSIC_002_001.txt", F::Text}}},
      {music.Items(3), TEntryKind::Song, {{"MUSIC_003.mid", F::Midi}}, {{"MUSIC_003.mid", F::Midi}}},
      {music.Items(4), TEntryKind::Empty, {}, {}},
      {music.Items(5), TEntryKind::Data, {{"MUSIC_005.zun", F::Bytes}}, {{"MUSIC_005.zun", F::Bytes}}},
      {terrain.Items(0), TEntryKind::Terrain,
       {{"TERRAIN_000_0000.bmp", F::Bmp}, {"TERRAIN_000_0001.bmp", F::Bmp}, {"TERRAIN_000.bmp", F::Bmp}},
       {{"TERRAIN_000_0000.png", F::Png}, {"TERRAIN_000_0001.png", F::Png}, {"TERRAIN_000.png", F::Png}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry->FileName);
    const TOutputPlan bmp = PlanOutputs(*c.entry);
    EXPECT_EQ(bmp.Kind, c.kind);
    EXPECT_EQ(bmp.Error, "");
    EXPECT_EQ(Files(bmp), c.bmp);
    // The first option is the raw switch, the second the picture format.
    EXPECT_EQ(Files(PlanOutputs(*c.entry, {false, TFileFormat::Png})), c.png);
    // Raw: every entry with bytes is one copy under its own name.
    const TOutputPlan raw = PlanOutputs(*c.entry, {true, TFileFormat::Bmp});
    // Raw mode overrides every kind but Empty: an entry without bytes still gets no file.
    EXPECT_EQ(raw.Kind, c.kind == TEntryKind::Empty ? TEntryKind::Empty : TEntryKind::Data);
    TEntryKind named;
    // Names and kinds must convert both ways. The ASSERT guards the next line, as named has no
    // value of its own if the lookup fails.
    ASSERT_TRUE(EntryKindFromName(EntryKindName(c.kind), named));
    EXPECT_EQ(named, c.kind);
  }
  TEntryKind unknown;
  EXPECT_FALSE(EntryKindFromName("midi", unknown));
}

TEST(EntryPlan, ExemptSongsAreKeptAsXmiByTheirNameAlone) {
  TempDir dir;
  const Bytes song = testkit::WithEntryHeader(Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'D', 'I', 'R'});
  // 79 entries are needed for index 78 to exist.
  std::vector<Bytes> entries(79, testkit::FromText("x"));
  // The same bytes stand at all three places, so a different kind can only come from the entry's
  // number. Index 61, next to an exempt one, shows that the exemption does not spread.
  entries[62] = entries[78] = entries[61] = song;
  testkit::WriteBytes(dir / "MUSIC.LBX", testkit::MakeLbx(entries));
  TLBXFile archive(dir / "MUSIC.LBX");
  archive.ReadDirectory(true);
  EXPECT_EQ(PlanOutputs(*archive.Items(61)).Kind, TEntryKind::Song);
  for (const int index : {62, 78}) {
    const TOutputPlan plan = PlanOutputs(*archive.Items(index));
    EXPECT_EQ(plan.Kind, TEntryKind::SongKeptAsXmi);
    // Both indexes have two digits, so a single zero completes the three-digit number:
    // MUSIC_062.xmi.
    EXPECT_EQ(Files(plan), (std::vector<TPlanned>{{"MUSIC_0" + std::to_string(index) + ".xmi", TFileFormat::Xmi}}));
  }
}

TEST(EntryPlan, ADamagedHeaderIsKeptInThePlanWithTheFilesBeforeIt) {
  TempDir dir;
  // A sound whose second block has an unknown type.
  const Bytes voc = testkit::MakeVoc({testkit::VocSoundBlock(156, Bytes(4, 0x80)), testkit::VocBlock(7, Bytes{1, 2}),
                                testkit::VocTerminator()});
  testkit::WriteBytes(dir / "A.LBX", testkit::MakeLbx({testkit::WithEntryHeader(voc)}));
  TLBXFile archive(dir / "A.LBX");
  archive.ReadDirectory(true);
  // Planning does not throw on the damaged block. The files found before it stay in the plan, and
  // the fault is kept as text in Error.
  const TOutputPlan sound = PlanOutputs(*archive.Items(0));
  ASSERT_EQ(sound.Kind, TEntryKind::Sound);
  EXPECT_EQ(Files(sound), (std::vector<TPlanned>{{"A_000_000.wav", TFileFormat::Wav}}));
  EXPECT_NE(sound.Error, "");
  // Exporting raises the fault after the file before it, as velmark always did.
  EXPECT_THROW(archive.Items(0)->Export(sound, dir.Path() + "/"), std::exception);
  // What lies on disk after the failure is exactly the one file the plan listed.
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"A.LBX", "A_000_000.wav"}));
}

TEST(EntryPlan, TerrainTilesTheArchiveEndsBeforeAreNotPlanned) {
  TempDir dir;
  // Two tiles held, and a directory that makes the entry a million tiles long.
  testkit::LbxLayout layout = testkit::LayoutFor({testkit::MakeTerrainEntry({testkit::SolidTile(1), testkit::SolidTile(2)})});
  const std::uint32_t tileRecord = TerrainTileRecordSize;
  // The size must be the prefix plus a whole number of tile records, because TerrainTileCount
  // refuses any other length before a single tile is looked at.
  layout.offsets.back() = layout.offsets.front() + TerrainPrefixSize + 1000000 * tileRecord;
  testkit::WriteBytes(dir / "TERRAIN.LBX", testkit::MakeLbx(layout));
  TLBXFile terrain(dir / "TERRAIN.LBX");
  terrain.ReadDirectory(true);
  // Planning has to stop at the first tile the file does not hold, instead of listing a million
  // names for two real tiles.
  const TOutputPlan plan = PlanOutputs(*terrain.Items(0));
  ASSERT_EQ(plan.Kind, TEntryKind::Terrain);
  // The two tiles and the sheet; exporting writes the tiles and then fails, as it always did.
  EXPECT_EQ(plan.Files.size(), 3u);
  EXPECT_NE(plan.Error, "");
  EXPECT_THROW(terrain.Items(0)->Export(plan, dir.Path() + "/"), std::exception);
  // The sheet TERRAIN_000.bmp is planned but missing here, since exporting fails at the third
  // tile, before the sheet is written.
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"TERRAIN.LBX", "TERRAIN_000_0000.bmp", "TERRAIN_000_0001.bmp"}));
}

// The bound is worked out from the picture's header fields alone, with no frame data. For PNG a
// row counts as 1 filter byte plus 80 * 4 bytes of pixels, which is the 321 below.
TEST(EntryPlan, TheOutputBudgetBoundsEveryPictureFormat) {
  TPicture picture;
  picture.Width = 80;
  picture.Height = 70;
  picture.FrameCount = 2;
  // A BMP has 54 bytes of headers, and 80 pixels of 3 bytes make rows of 240, already a multiple
  // of four. One frame takes 54 + 240 * 70 = 16854 bytes, two take 33708.
  EXPECT_EQ(PictureOutputBound(TFileFormat::Bmp, picture), 2u * (54 + 240 * 70));
  // A PNG frame at four bytes a pixel, with its filter bytes, chunks and palette.
  EXPECT_GT(PictureOutputBound(TFileFormat::Png, picture), 2u * (321 * 70 + 8 + 25 + 780 + 268 + 12));
  // The largest count that fits in 16 bits. As BMP files the frames would need 65535 * 16854
  // bytes, about 1.1 billion, so even a small picture can exceed the limit through its frame
  // count.
  picture.FrameCount = 65535;
  EXPECT_GT(PictureOutputBound(TFileFormat::Bmp, picture), MaxPictureOutput);
  EXPECT_GT(PictureOutputBound(TFileFormat::Png, picture), MaxPictureOutput);
}
