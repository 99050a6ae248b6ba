// Extracting and packing again: every sample archive comes back byte for byte,
// and encoding every entry again gives back the same extracted files.
#include <gtest/gtest.h>

#include <filesystem>

#include "PackTesting.h"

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
