// Extracting and packing again: every sample archive comes back byte for byte,
// and encoding every entry again gives back the same extracted files.
#include <gtest/gtest.h>

#include <filesystem>

#include "manifest/Checksum.h"
#include "LbxWriter.h"
#include "PackTesting.h"
#include "PictureWriter.h"
#include "manifest/TextCoding.h"

using namespace packtesting;
using testsupport::ReadBytes;
using testsupport::TempDir;

namespace fs = std::filesystem;

// With false as its last argument PackArchive need not encode unchanged entries again, so the
// packed file has to equal the sample as a whole, directory included.
TEST(PackRoundTrip, EverySampleArchiveComesBackByteForByte) {
  TempDir dir;
  MakeSamples(dir / "samples");
  for (const std::string archive : {"PICTURES.LBX", "TABLES.LBX", "SOUND.LBX", "TERRAIN.LBX", "MUSIC.LBX"}) {
    SCOPED_TRACE(archive);
    // The manifest is named after the archive and lies beside the extracted files: PICTURES.LBX is
    // packed from out-PICTURES.LBX/PICTURES.LBX.json.
    const std::string folder = ExtractWithManifest(dir / ("samples/" + archive), dir / ("out-" + archive));
    const std::string packed = dir / ("packed-" + archive);
    PackArchive(folder + "/" + archive + ".json", packed, false);
    EXPECT_EQ(ReadBytes(packed), ReadBytes(dir / ("samples/" + archive)));
  }
}

// Passing true has each entry encoded anew. The packed bytes are therefore not compared with the
// sample; what must hold is that velmark extracts the same files from both archives.
TEST(PackRoundTrip, EncodingEveryEntryAgainGivesTheSameFiles) {
  TempDir dir;
  MakeSamples(dir / "samples");
  for (const std::string archive : {"PICTURES.LBX", "TABLES.LBX", "SOUND.LBX", "TERRAIN.LBX", "MUSIC.LBX"}) {
    SCOPED_TRACE(archive);
    const std::string first = ExtractWithManifest(dir / ("samples/" + archive), dir / ("first-" + archive));
    // The packed archive gets a folder of its own so that it can keep the original's file name.
    // Extracted files are named after their archive, as OLD_000.zundata is after OLD.LBX, and
    // ExpectSameOutputs compares those names too.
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
    // The mode becomes part of the folder name, such as first--png, so the two rounds share no
    // files.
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
      // This writes over the archive packed just above, so the byte comparison with the sample has
      // to come first. From here on the packed file holds the entries as encoded again.
      run = RunLbxtool({"pack", first + "/" + archive + ".json", "-o", packed + "/" + archive, "--reencode"},
                       dir.Path());
      ASSERT_EQ(run.exitCode, 0) << run.err;
      // All archives of a round are extracted into the same second folder, which is why the
      // folders are compared after the loop and not inside it.
      ASSERT_EQ(RunLbxtool({"extract", packed + "/" + archive, "-o", second, mode}, dir.Path()).exitCode, 0);
    }
    // Manifests are left out of the comparison because they record the source archive, and the two
    // extractions read from different ones.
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
  // The second entry is a small table: the four header bytes 1, 0, 2, 0 and then two bytes of
  // data.
  LbxLayout layout = LayoutFor({damaged, Bytes{1, 0, 2, 0, 7, 8}});
  layout.reserved = 0xBEEF;
  // The shift of 3 matches the three bytes put in front of the body below. Each offset so still
  // points at its own entry, and AA BB CC fall between the directory and the first entry. DD EE
  // are appended without moving an offset, which leaves them past the end.
  for (std::uint32_t& offset : layout.offsets) offset += 3;
  layout.body.insert(layout.body.begin(), {0xAA, 0xBB, 0xCC});
  layout.body.insert(layout.body.end(), {0xDD, 0xEE});
  WriteBytes(dir / "ODD.LBX", MakeLbx(layout));

  // The bad frame makes the exit status 1, but --keep-going still leaves a folder and a manifest
  // that can be packed.
  auto run = RunLbxtool({"extract", "ODD.LBX", "-o", "out", "--keep-going"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Unrecognized RLE value"), std::string::npos) << run.err;
  // Here pack is given the folder instead of the manifest's path. Even with --reencode the picture
  // that could not be decoded has to come back with its original bytes, as do the bytes outside
  // the entries.
  run = RunLbxtool({"pack", "out", "-o", "again.lbx", "--reencode"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), ReadBytes(dir / "ODD.LBX"));
}

TEST(PackRoundTrip, AnArchiveWhoseEntriesOverlapItsDirectoryIsRefused) {
  TempDir dir;
  using namespace testkit;
  LbxLayout layout = LayoutFor({FromText("abc")});
  // Offset 4 makes the first entry begin within the directory. Extracting such an archive still
  // succeeds; it is pack that has to refuse it, with status 1 and without leaving an output file.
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

TEST(PackRoundTrip, WithTheSourceArchiveMovedAwayEveryEntryIsEncodedAndVelmarkSeesTheSameFiles) {
  TempDir dir;
  MakeSamples(dir / "samples");
  const std::vector<std::string> archives{"PICTURES.LBX", "TABLES.LBX", "SOUND.LBX", "TERRAIN.LBX", "MUSIC.LBX"};
  // The archives are named relative to the working folder, and the warning checked below repeats
  // that path, as in samples/PICTURES.LBX.
  std::vector<std::string> extract{"extract", "-o", "out"};
  for (const std::string& archive : archives) extract.push_back("samples/" + archive);
  ASSERT_EQ(RunLbxtool(extract, dir.Path()).exitCode, 0);
  // Renaming the folder hides the sources from pack but keeps them at hand under away, where the
  // comparison below reads them.
  fs::rename(dir / "samples", dir / "away");
  fs::create_directory(dir / "packed");
  for (const std::string& archive : archives) {
    SCOPED_TRACE(archive);
    const auto run = RunLbxtool({"pack", "out/" + archive + ".json", "-o", "packed/" + archive}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("only because the source archive samples/" + archive + " was not found"), std::string::npos)
        << run.err;
    // Both sides go through velmark, the original from away and the archive built without its
    // source, so the check does not depend on lbxtool reading back its own output.
    ExpectSameOutputs(VelmarkOutputs(dir / ("away/" + archive), dir / ("first-" + archive)),
                      VelmarkOutputs(dir / ("packed/" + archive), dir / ("second-" + archive)), archive);
  }
  // Beside the folder again, the source gives every unchanged entry back as it was.
  fs::rename(dir / "away", dir / "samples");
  const auto run = RunLbxtool({"pack", "out/PICTURES.LBX.json", "-o", "again.lbx"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("PICTURES.LBX: 2 entries copied, 0 encoded\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), ReadBytes(dir / "samples/PICTURES.LBX"));
}

TEST(PackRoundTrip, AFolderWithAVersionOneManifestStillPacks) {
  TempDir dir;
  using namespace testkit;
  // A table, a plain entry and a song, written out as lbxtool 1.0 did, the song's bytes in the manifest.
  const Bytes table{1, 0, 3, 0, 'a', 'b', 'c'};
  // The 12 bytes here follow an entry header of 16, which gives the size of 28 written in the
  // manifest below. The table's size of 7 is its 4 header bytes plus 3 of data.
  const Bytes song = WithEntryHeader(Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'D', 'I', 'R'});
  const Bytes original = MakeLbx({table, FromText("plain"), song});
  WriteBytes(dir / "OLD.LBX", original);
  // Status 1 is expected. The steps below still need the files of entries 0 and 1 from this
  // folder, which is why --keep-going is given.
  ASSERT_EQ(RunLbxtool({"extract", "OLD.LBX", "-o", "new", "--keep-going"}, dir.Path()).exitCode, 1);
  fs::create_directory(dir / "old");
  fs::copy_file(dir / "new/OLD_000.zundata", dir / "old/OLD_000.zundata");
  WriteBytes(dir / "old/OLD_001.zun", FromText("PLAIN"));  // edited
  // The checksums are taken from the files in new, not from those in old. The manifest so
  // describes OLD_001.zun before its edit, and the differing checksum is how pack can tell that
  // the file has changed.
  const auto file = [&](const std::string& name) {
    return "{\"name\": \"" + name + "\", \"fnv1a64\": \"" + FileChecksum(dir / ("new/" + name)) + "\"}";
  };
  const std::string v1 =
      "{\"format\": \"lbxtool manifest\", \"version\": 1, \"archive\": \"OLD.LBX\", \"raw\": false, \"png\": false,"
      " \"reserved\": 0, \"gap\": \"\", \"tail\": \"\", \"entries\": ["
      "{\"index\": 0, \"kind\": \".zundata\", \"export\": \"table\", \"size\": 7, \"fnv1a64\": \"" + Checksum(table) +
      "\", \"files\": [" + file("OLD_000.zundata") + "], \"fields\": {\"header\": \"01000300\"}},"
      "{\"index\": 1, \"kind\": \".zun\", \"export\": \"copy\", \"size\": 5, \"fnv1a64\": \"" +
      Checksum(FromText("plain")) + "\", \"files\": [" + file("OLD_001.zun") + "], \"fields\": {}},"
      "{\"index\": 2, \"kind\": \".xmi\", \"export\": \"midi\", \"size\": 28, \"fnv1a64\": \"" + Checksum(song) +
      "\", \"files\": [], \"fields\": {}, \"original\": \"" + ToBase64(song) + "\"}]}";
  WriteBytes(dir / "old/OLD.LBX.json", FromText(v1));
  // Entry 1 is encoded from its edited file, while the table and the song are copied: two copied
  // and one encoded. The song lists no files, so it has nothing that could count as edited.
  const auto run = RunLbxtool({"pack", "old", "-o", "again.lbx"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), MakeLbx({table, FromText("PLAIN"), song}));
  EXPECT_NE(run.err.find("OLD.LBX: 2 entries copied, 1 encoded"), std::string::npos) << run.err;
}
