// Edited files packed into a new archive: velmark's own output of that archive
// shows the edit, and every other file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "BmpFile.h"
#include "PackTesting.h"
#include "VocWriter.h"
#include "format/Midi.h"

using namespace packtesting;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Extracts a sample archive with lbxtool, lets the test edit the folder, packs
// it with lbxtool into a new archive and extracts that with velmark.
class PackEdit : public ::testing::Test {
 protected:
  void SetUp() override { MakeSamples(dir / "samples"); }

  std::string Extract(const std::string& archive) {
    const auto run = RunLbxtool({"extract", dir / ("samples/" + archive), "-o", dir / "edit"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return dir / "edit";
  }

  // Packs the edited folder and returns the folder of velmark's output of the new archive.
  std::string PackAndExtractAgain(const std::string& archive) {
    fs::create_directory(dir / "packed");
    const auto run = RunLbxtool({"pack", dir / "edit", "-o", dir / ("packed/" + archive)}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    packErr = run.err;
    return VelmarkOutputs(dir / ("packed/" + archive), dir / "again");
  }

  // Every file of velmark's output equals the edited folder's file, except the ones named.
  void ExpectOutputsAsEdited(const std::string& again, const std::string& archive,
                             const std::vector<std::string>& except = {}) {
    for (const std::string& name : testsupport::ListFiles(again)) {
      if (name == archive || name == archive + ".json") continue;
      if (std::find(except.begin(), except.end(), name) != except.end()) continue;
      testkit::Bytes velmark = ReadBytes(again + "/" + name);
      // lbxtool's songs end with their end-of-track event; velmark's go on with a delta time.
      if (fs::path(name).extension() == ".mid") velmark = StrictMidi(velmark, name);
      EXPECT_EQ(velmark, ReadBytes(dir / ("edit/" + name))) << name;
    }
  }

  TempDir dir;
  std::string packErr;
};

}  // namespace

TEST_F(PackEdit, AFramePixelInTheMiddleOfAnAnimationShowsAndTheFramesAfterItKeepTheirLook) {
  Extract("PICTURES.LBX");
  const std::string before = ReadText(dir / "edit/PICTURES_000_003.bmp");
  // Frame 3 draws over frame 2, which gets a white pixel where the background showed.
  SetBmpPixel(dir / "edit/PICTURES_000_002.bmp", 40, 10, 0xFC, 0xFC, 0xFC);
  SetBmpPixel(dir / "edit/PICTURES_001_000.bmp", 3, 4, 0xFC, 0xFC, 0xFC);
  const std::string again = PackAndExtractAgain("PICTURES.LBX");

  ExpectOutputsAsEdited(again, "PICTURES.LBX");
  EXPECT_EQ(testsupport::ReadBmp(again + "/PICTURES_000_002.bmp").At(40, 10), 0xFCFCFCu);
  EXPECT_EQ(testsupport::ReadBmp(again + "/PICTURES_001_000.bmp").At(3, 4), 0xFCFCFCu);
  EXPECT_EQ(ReadText(again + "/PICTURES_000_003.bmp"), before);
}

TEST_F(PackEdit, ATilePixelShowsInItsTileAndTheOtherTilesStayTheSame) {
  Extract("TERRAIN.LBX");
  SetBmpPixel(dir / "edit/TERRAIN_000_0005.bmp", 7, 9, 0xC0, 0xD8, 0xEC);  // code 96
  const std::string again = PackAndExtractAgain("TERRAIN.LBX");

  ExpectOutputsAsEdited(again, "TERRAIN.LBX", {"TERRAIN_000.bmp"});
  EXPECT_EQ(testsupport::ReadBmp(again + "/TERRAIN_000_0005.bmp").At(7, 9), 0xECD8C0u);
  // The sheet is drawn anew and shows the edited tile (tile 5 at x = 23 * 5 + 3).
  EXPECT_EQ(testsupport::ReadBmp(again + "/TERRAIN_000.bmp").At(23 * 5 + 3 + 7, 3 + 9), 0xECD8C0u);
}

TEST_F(PackEdit, ATableRecordShowsInTheNewListing) {
  Extract("TABLES.LBX");
  std::string listing = ReadText(dir / "edit/TABLES_000.zundata");
  // Record 2, "Scout": its cost (bytes 11 and 12) from 15 to 300.
  const std::string old = "Record 2: 53,63,6F,75,74,00,00,00,00,00,00,0F,00,";
  ASSERT_NE(listing.find(old), std::string::npos) << listing;
  listing.replace(listing.find(old), old.size(), "Record 2: 53,63,6F,75,74,00,00,00,00,00,00,2c,01,");
  testkit::WriteBytes(dir / "edit/TABLES_000.zundata", testkit::FromText(listing));
  const std::string again = PackAndExtractAgain("TABLES.LBX");

  ExpectOutputsAsEdited(again, "TABLES.LBX", {"TABLES_000.zundata"});
  std::string expected = listing;
  expected.replace(expected.find("2c,01,"), 6, "2C,01,");
  EXPECT_EQ(ReadText(again + "/TABLES_000.zundata"), expected);
}

TEST_F(PackEdit, ASoundOfOtherLengthShowsAndItsTextBlockStays) {
  Extract("SOUND.LBX");
  // A WAV file as other programs write it: 44-byte header, 8000 Hz mono 8-bit.
  const testkit::Bytes samples = testkit::SineSamples(1234, 0.05);
  testkit::Bytes wav = testkit::FromText("RIFF");
  testkit::PutU32LE(wav, 36 + static_cast<std::uint32_t>(samples.size()));
  testkit::PutText(wav, "WAVEfmt ");
  for (unsigned v : {16u, 0x10001u, 8000u, 8000u, 0x80001u}) testkit::PutU32LE(wav, v);
  testkit::PutText(wav, "data");
  testkit::PutU32LE(wav, static_cast<std::uint32_t>(samples.size()));
  testkit::PutBytes(wav, samples);
  testkit::WriteBytes(dir / "edit/SOUND_000_001.wav", wav);
  const std::string again = PackAndExtractAgain("SOUND.LBX");

  ExpectOutputsAsEdited(again, "SOUND.LBX", {"SOUND_000_001.wav"});
  const testkit::Bytes out = ReadBytes(again + "/SOUND_000_001.wav");
  ASSERT_EQ(out.size(), 58 + samples.size());
  EXPECT_EQ(testkit::Bytes(out.begin() + 58, out.end()), samples);
  EXPECT_EQ(out[24] | out[25] << 8, 8000);
  EXPECT_EQ(testsupport::Shell("soxi -r " + again + "/SOUND_000_001.wav"), "8000\n");
}

TEST_F(PackEdit, ASoundAtAnotherExpressibleRateTakesItsTimeConstant) {
  Extract("SOUND.LBX");
  testkit::Bytes wav = ReadBytes(dir / "edit/SOUND_000_001.wav");
  testkit::PokeU32LE(wav, 24, 10000);  // time constant 156
  testkit::PokeU32LE(wav, 28, 10000);
  testkit::WriteBytes(dir / "edit/SOUND_000_001.wav", wav);
  const std::string again = PackAndExtractAgain("SOUND.LBX");
  ExpectOutputsAsEdited(again, "SOUND.LBX");
}

TEST_F(PackEdit, AnEditedMidiIsWrittenBackAsXmiAndPlaysAsEditedWhileTheOtherSongsAreCopied) {
  Extract("MUSIC.LBX");
  int status = 0;
  // The edits a user makes in a MIDI editor: notes moved, another instrument, a tempo change.
  const std::string edited = RunTestScript("edit_song.py", {"edit", dir / "edit/MUSIC_000.mid"}, status);
  ASSERT_EQ(status, 0) << edited;
  const std::string again = PackAndExtractAgain("MUSIC.LBX");
  EXPECT_NE(packErr.find("MUSIC.LBX: 78 entries copied, 1 encoded"), std::string::npos) << packErr;
  const std::string back = dir / "back.mid";
  testkit::WriteBytes(back, StrictMidi(ReadBytes(again + "/MUSIC_000.mid"), back));
  const std::string match = RunTestScript("songs_match.py", {dir / "edit/MUSIC_000.mid", back}, status);
  EXPECT_EQ(status, 0) << match;
  ExpectOutputsAsEdited(again, "MUSIC.LBX", {"MUSIC_000.mid"});
}

TEST_F(PackEdit, AnXmiBesideASongReplacesItsMusic) {
  Extract("MUSIC.LBX");
  // Song 62 is kept as XMI; its bytes put beside song 0 make song 0 the same music.
  fs::copy_file(dir / "edit/MUSIC_062.xmi", dir / "edit/MUSIC_000.xmi");
  const std::string again = PackAndExtractAgain("MUSIC.LBX");
  EXPECT_NE(packErr.find("the music is taken from"), std::string::npos) << packErr;
  // What the converter makes of song 62's music on its own.
  fs::create_directory(dir / "alone");
  fs::copy_file(dir / "edit/MUSIC_062.xmi", dir / "alone/Temp.xmi");
  ASSERT_EQ(testsupport::RunSeqconv({"Temp.xmi"}, dir / "alone").exitCode, 255);
  EXPECT_EQ(ReadBytes(again + "/MUSIC_000.mid"), ReadBytes(dir / "alone/Temp.MID"));
  ExpectOutputsAsEdited(again, "MUSIC.LBX", {"MUSIC_000.mid"});
}
