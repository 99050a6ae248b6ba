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
