// Kind detection as seen from outside: the names of the files velmark writes.
// Entry copies keep the ".zun" tag; the other kinds show through their own
// exporters, so the checks lean on names that do not depend on how those
// exporters shape their output.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TestSupport.h"
#include "VocWriter.h"

namespace {

using namespace testsupport;

// A record table: u16 record count, u16 record size, then the records.
Bytes RecordTableOfSize(unsigned count, unsigned size, std::size_t total) {
  Bytes table;
  testkit::PutU16LE(table, count);
  testkit::PutU16LE(table, size);
  table.resize(total, 'r');
  return table;
}

// A sound entry: 16 header bytes, then a VOC file whose only block is the terminator.
Bytes SoundEntry(bool withTerminator) {
  Bytes voc = testkit::VocHeader(testkit::kVocHeaderSize);
  if (withTerminator) testkit::PutU8(voc, 0);
  return testkit::WithEntryHeader(voc);
}

bool AnyFileStartsWith(const std::string& folder, const std::string& prefix) {
  for (const std::string& name : ListFiles(folder))
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// Entry 0 of an archive named TERRAIN.LBX in any letter case is the terrain tile set; its
// entry 1 and entry 0 of other archives go through the ordinary rules.
TEST(KindDetection, TerrainArchiveNameIgnoresLetterCase) {
  const Bytes tiles(192, 0);  // a tile set without tiles; as anything else it is unrecognised
  const Bytes table = RecordTableOfSize(2, 3, 10);
  const struct {
    std::string archive;
    bool terrain;
  } cases[] = {{"terrain.lbx", true}, {"Terrain.Lbx", true}, {"maps/TERRAIN.LBX", true},
               {"TERRAIN.DAT", false}, {"MYTERRAIN.LBX", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    TempDir dir;
    std::filesystem::create_directory(dir / "maps");
    testkit::WriteBytes(dir / c.archive, testkit::MakeLbx({tiles, table}));
    const RunResult run = RunVelmark({c.archive}, dir.Path());
    const std::string base = std::filesystem::path(c.archive).stem().string();
    const std::string folder = std::filesystem::path(dir / c.archive).parent_path().string();
    EXPECT_EQ(FileExists(folder + "/" + base + "_000.zun"), !c.terrain) << run.err;
    EXPECT_TRUE(AnyFileStartsWith(folder, base + "_000")) << run.err;
    EXPECT_TRUE(FileExists(folder + "/" + base + "_001.zundata")) << run.err;
  }
}

TEST(KindDetection, SoundNeedsAtLeast43Bytes) {
  TempDir dir;
  const Bytes short42 = SoundEntry(false), sound43 = SoundEntry(true);
  ASSERT_EQ(short42.size(), 42u);
  ASSERT_EQ(sound43.size(), 43u);
  testkit::WriteBytes(dir / "SND.LBX", testkit::MakeLbx({short42, sound43}));
  const RunResult run = RunVelmark({"SND.LBX"}, dir.Path());
  ASSERT_TRUE(FileExists(dir / "SND_000.zun")) << run.err;
  EXPECT_EQ(ReadBytes(dir / "SND_000.zun"), short42);
  EXPECT_FALSE(FileExists(dir / "SND_001.zun"));
}

TEST(KindDetection, RecordTableSizeMustMatchExactly) {
  TempDir dir;
  testkit::WriteBytes(dir / "T.LBX", testkit::MakeLbx({RecordTableOfSize(2, 3, 10), RecordTableOfSize(2, 3, 11)}));
  const RunResult run = RunVelmark({"T.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(FileExists(dir / "T_000.zundata"));
  EXPECT_FALSE(FileExists(dir / "T_000.zun"));
  EXPECT_TRUE(FileExists(dir / "T_001.zun"));
  EXPECT_FALSE(FileExists(dir / "T_001.zundata"));
}

// An entry that is a record table (8 x 8 + 4 bytes) and a picture at once is a picture.
TEST(KindDetection, LastMatchingRuleWins) {
  testkit::FrameImage frame;
  for (int x = 0; x < 8; ++x) frame.columns.push_back(testkit::CodeColumn(8, x == 0 ? 5 : testkit::kNotDrawn));
  testkit::PictureLayout layout{8, 8, std::nullopt, {testkit::EncodeFrame(frame, 255)}};
  const std::size_t bare = testkit::MakePicture(layout).size();
  ASSERT_LE(bare, 68u);
  layout.frames[0].resize(layout.frames[0].size() + 68 - bare, 0);  // bytes behind the last column
  const Bytes picture = testkit::MakePicture(layout);
  ASSERT_EQ(picture.size(), 8u * 8u + 4u);

  TempDir dir;
  testkit::WriteBytes(dir / "PICS.LBX", testkit::MakeLbx({picture}));
  const RunResult run = RunVelmark({"PICS.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"PICS.LBX", "PICS_000_000.bmp"}));
}

// FrameCount 5 puts the last frame offset at 38..41, past a 41-byte entry: the rule
// does not read it (the entry ends the file, so reading it would fail) and the
// entry is no picture.
TEST(KindDetection, PictureRuleSkipsAnOffsetTableLongerThanTheEntry) {
  Bytes entry(41, 0);
  testkit::PokeU16LE(entry, 0, 3);
  testkit::PokeU16LE(entry, 2, 3);
  testkit::PokeU16LE(entry, 6, 5);
  TempDir dir;
  testkit::WriteBytes(dir / "P.LBX", testkit::MakeLbx({entry}));
  const RunResult run = RunVelmark({"P.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"P.LBX", "P_000.zun"}));
  EXPECT_EQ(ReadBytes(dir / "P_000.zun"), entry);
}

TEST(KindDetection, RawModeCopiesEveryEntryUnderTheDefaultTag) {
  testkit::FrameImage frame;
  frame.columns = {{1, 2}, {3, 4}};
  const std::vector<Bytes> entries{testkit::MakePicture(2, 2, std::nullopt, {frame}), RecordTableOfSize(2, 3, 10),
                                   SoundEntry(true)};
  TempDir dir;
  testkit::WriteBytes(dir / "TERRAIN.LBX", testkit::MakeLbx(entries));
  const RunResult run = RunVelmark({"TERRAIN.LBX", "/raw"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()),
            (std::vector<std::string>{"TERRAIN.LBX", "TERRAIN_000.zun", "TERRAIN_001.zun", "TERRAIN_002.zun"}));
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(ReadBytes(dir / ("TERRAIN_00" + std::to_string(i) + ".zun")), entries[i]) << i;
}

}  // namespace
