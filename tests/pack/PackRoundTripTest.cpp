// Extracting and packing again: every sample archive comes back byte for byte,
// and encoding every entry again gives back the same extracted files.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "PackTesting.h"
#include "PictureWriter.h"

using namespace packtesting;
using testsupport::ReadBytes;
using testsupport::TempDir;

namespace fs = std::filesystem;

TEST(PackRoundTrip, EverySampleArchiveComesBackByteForByte) {
  TempDir dir;
  MakeSamples(dir / "samples");
  for (const std::string archive : {"PICTURES.LBX", "TABLES.LBX", "SOUND.LBX", "TERRAIN.LBX", "MUSIC.LBX"}) {
    SCOPED_TRACE(archive);
    const std::string folder = ExtractWithManifest(dir / ("samples/" + archive), dir / ("out-" + archive));
    const std::string packed = dir / ("packed-" + archive);
    PackArchive(folder + "/" + archive + ".json", packed, false);
    EXPECT_EQ(ReadBytes(packed), ReadBytes(dir / ("samples/" + archive)));
  }
}

TEST(PackRoundTrip, EncodingEveryEntryAgainGivesTheSameFiles) {
  TempDir dir;
  MakeSamples(dir / "samples");
  for (const std::string archive : {"PICTURES.LBX", "TABLES.LBX", "SOUND.LBX", "TERRAIN.LBX", "MUSIC.LBX"}) {
    SCOPED_TRACE(archive);
    const std::string first = ExtractWithManifest(dir / ("samples/" + archive), dir / ("first-" + archive));
    fs::create_directory(dir / ("again-" + archive));
    const std::string packed = dir / ("again-" + archive + "/" + archive);
    PackArchive(first + "/" + archive + ".json", packed, true);
    const std::string again = ExtractWithManifest(packed, dir / ("second-" + archive));
    ExpectSameOutputs(first, again, archive);
  }
}

TEST(PackRoundTrip, ThroughTheProgramWithPngFramesAndInRawMode) {
  TempDir dir;
  MakeSamples(dir / "samples");
  const std::vector<std::string> archives{"PICTURES.LBX", "TERRAIN.LBX", "SOUND.LBX", "TABLES.LBX"};
  for (const std::string mode : {"--png", "--raw"}) {
    SCOPED_TRACE(mode);
    const std::string first = dir / ("first" + mode), second = dir / ("second" + mode);
    const std::string packed = dir / ("packed" + mode);
    std::vector<std::string> extract{"extract"};
    for (const std::string& archive : archives) extract.push_back(dir / ("samples/" + archive));
    extract.insert(extract.end(), {"-o", first, mode});
    ASSERT_EQ(RunLbxtool(extract, dir.Path()).exitCode, 0);
    fs::create_directory(packed);
    for (const std::string& archive : archives) {
      SCOPED_TRACE(archive);
      auto run = RunLbxtool({"pack", first + "/" + archive + ".json", "-o", packed + "/" + archive}, dir.Path());
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(ReadBytes(packed + "/" + archive), ReadBytes(dir / ("samples/" + archive)));
      run = RunLbxtool({"pack", first + "/" + archive + ".json", "-o", packed + "/" + archive, "--reencode"},
                       dir.Path());
      ASSERT_EQ(run.exitCode, 0) << run.err;
      ASSERT_EQ(RunLbxtool({"extract", packed + "/" + archive, "-o", second, mode}, dir.Path()).exitCode, 0);
    }
    for (const std::string& name : testsupport::ListFiles(first))
      if (name.find(".json") == std::string::npos) {
        EXPECT_EQ(ReadBytes(first + "/" + name), ReadBytes(second + "/" + name)) << name;
      }
  }
}

TEST(PackRoundTrip, DamagedEntriesAndBytesOutsideTheEntriesComeBackAsTheyWere) {
  TempDir dir;
  using namespace testkit;
  // A picture whose frame has an unknown column mode, a table, and bytes both
  // between the directory and the first entry and past the end offset.
  const Bytes damaged = MakePicture(PictureLayout{4, 4, std::nullopt, {Bytes{0, 0x42, 1, 2}}});
  LbxLayout layout = LayoutFor({damaged, Bytes{1, 0, 2, 0, 7, 8}});
  layout.reserved = 0xBEEF;
  for (std::uint32_t& offset : layout.offsets) offset += 3;
  layout.body.insert(layout.body.begin(), {0xAA, 0xBB, 0xCC});
  layout.body.insert(layout.body.end(), {0xDD, 0xEE});
  WriteBytes(dir / "ODD.LBX", MakeLbx(layout));

  auto run = RunLbxtool({"extract", "ODD.LBX", "-o", "out", "--keep-going"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Unrecognized RLE value"), std::string::npos) << run.err;
  run = RunLbxtool({"pack", "out", "-o", "again.lbx", "--reencode"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), ReadBytes(dir / "ODD.LBX"));
}

TEST(PackRoundTrip, AnArchiveWhoseEntriesOverlapItsDirectoryIsRefused) {
  TempDir dir;
  using namespace testkit;
  LbxLayout layout = LayoutFor({FromText("abc")});
  layout.offsets[0] = 4;
  WriteBytes(dir / "LAP.LBX", MakeLbx(layout));
  ASSERT_EQ(RunLbxtool({"extract", "LAP.LBX", "-o", "out"}, dir.Path()).exitCode, 0);
  const auto run = RunLbxtool({"pack", "out", "-o", "again.lbx"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("LAP.LBX cannot be packed again: its first entry starts at offset 4, inside the directory"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "again.lbx"));
}
