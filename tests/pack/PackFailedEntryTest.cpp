// Every kind of entry survives a failed extraction: extract --keep-going
// reports it, and pack gives the archive back byte for byte, with the source
// archive beside the folder and without it.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "PackTesting.h"
#include "PictureWriter.h"
#include "TerrainWriter.h"
#include "VocWriter.h"
#include "XmiWriter.h"

using namespace packtesting;
using testkit::Bytes;
using testsupport::ReadBytes;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

struct FailedEntryCase {
  const char* label;
  const char* archive;   // its name decides the terrain
  Bytes entry;           // entry 0; a plain entry follows it
  const char* blocked;   // an output name taken by a folder, so that writing it fails ("" for none)
  const char* message;   // part of the report
};

void PrintTo(const FailedEntryCase& c, std::ostream* os) { *os << c.label; }

Bytes TableEntry() { return {2, 0, 3, 0, 'a', 'b', 'c', 'd', 'e', 'f'}; }

// A song that starts as one (FORM, XDIR) but has no timbre list: the converter refuses it.
Bytes SongWithoutTimbres() {
  testkit::XmiLayout layout = testkit::XmiLayoutFor(testkit::MelodySong(0, 1, 500000, {{60, 60, 100}}));
  Bytes xmi = testkit::MakeXmi(layout);
  for (std::size_t at = 0; at + 8 <= xmi.size(); ++at)
    if (std::equal(xmi.begin() + at, xmi.begin() + at + 8, "XMIDTIMB")) std::copy_n("XMIDJUNK", 8, xmi.begin() + at);
  return testkit::WithEntryHeader(xmi);
}

class FailedEntry : public ::testing::TestWithParam<FailedEntryCase> {};

TEST_P(FailedEntry, IsReportedAndPacksBackByteForByte) {
  const FailedEntryCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir / "source");
  const std::string archive = dir / ("source/" + std::string(c.archive));
  const Bytes original = testkit::MakeLbx({c.entry, testkit::FromText("after")});
  testkit::WriteBytes(archive, original);
  fs::create_directories(dir / "out");
  if (*c.blocked != '\0') fs::create_directories(dir / ("out/" + std::string(c.blocked)));

  auto run = RunLbxtool({"extract", archive, "-o", "out", "--keep-going", "-j", "1"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 entries done, 1 failed"), std::string::npos) << run.err;

  run = RunLbxtool({"pack", "out", "-o", "packed.lbx"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "packed.lbx"), original);

  // The failed entry's bytes are in the manifest: the source archive is not needed.
  fs::rename(dir / "source", dir / "away");
  run = RunLbxtool({"pack", "out", "-o", "again.lbx"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), original);
}

INSTANTIATE_TEST_SUITE_P(
    PackFailedEntry, FailedEntry,
    ::testing::Values(
        FailedEntryCase{"Picture", "PICS.LBX",
                        testkit::MakePicture(testkit::PictureLayout{4, 4, std::nullopt, {Bytes{0, 0x42, 1, 2}}}), "",
                        "PICS_000.zungfx: Unrecognized RLE value"},
        FailedEntryCase{"Terrain", "TERRAIN.LBX",
                        testkit::MakeTerrainEntry({testkit::SolidTile(1), testkit::SolidTile(2)}),
                        "TERRAIN_000_0001.bmp", "TERRAIN_000.zunterraingfx: "},
        FailedEntryCase{"Table", "TABLES.LBX", TableEntry(), "TABLES_000.zundata", "TABLES_000.zundata: "},
        FailedEntryCase{"Sound", "SOUND.LBX",
                        testkit::WithEntryHeader(testkit::MakeVoc({testkit::VocSoundBlock(156, Bytes(8, 0x80)),
                                                                   testkit::VocBlock(7, Bytes{1, 2}),
                                                                   testkit::VocTerminator()})),
                        "", "SOUND_000.voc: "},
        FailedEntryCase{"Song", "SONGS.LBX", SongWithoutTimbres(), "", "SONGS_000.xmi: "},
        FailedEntryCase{"Plain", "DATA.LBX", testkit::FromText("plain bytes"), "DATA_000.zun", "DATA_000.zun: "}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
