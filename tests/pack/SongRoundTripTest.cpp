// Songs both ways, over the sample set's music archive and the benchmark
// corpus's (make_corpus --songs): every song lbxtool extracts opens in mido and
// comes back from XMI as the same song, an unchanged folder packs to the same
// bytes, and an edited song plays and sounds as edited after seqconv's
// conversion of its packed entry (songs_match.py, renders_match.py).
#include <gtest/gtest.h>

#include <filesystem>

#include "PackTesting.h"
#include "format/Midi.h"

using namespace packtesting;
using testsupport::ReadBytes;
using testsupport::Shell;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

struct TSongSet {
  const char* name;
  const char* edited;  // the song the edit test changes: a short one with several parts where there are
};

void PrintTo(const TSongSet& set, std::ostream* out) { *out << set.name; }

class SongRoundTrip : public ::testing::TestWithParam<TSongSet> {
 protected:
  // The set's MUSIC.LBX in the test's folder.
  std::string Archive() {
    if (GetParam().name == std::string("samples")) {
      MakeSamples(dir / "made");
      return dir / "made/MUSIC.LBX";
    }
    const auto run = testsupport::Run(MAKE_CORPUS_EXE, {"--songs", dir / "made"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return dir / "made/game/MUSIC.LBX";
  }

  void Lbxtool(const std::vector<std::string>& args) {
    const auto run = RunLbxtool(args, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    err = run.err;
  }

  std::vector<std::string> Songs(const std::string& folder) {
    std::vector<std::string> songs;
    for (const std::string& name : testsupport::ListFiles(folder))
      if (fs::path(name).extension() == ".mid") songs.push_back(name);
    return songs;
  }

  TempDir dir;
  std::string err;
};

}  // namespace

TEST_P(SongRoundTrip, EverySongOpensInMidoAndComesBackFromXmiAsTheSameSongWhileAnUnchangedFolderPacksByteForByte) {
  const std::string archive = Archive();
  Lbxtool({"extract", archive, "-o", dir / "first"});
  fs::create_directory(dir / "same");
  Lbxtool({"pack", dir / "first", "-o", dir / "same/MUSIC.LBX"});
  EXPECT_EQ(ReadBytes(dir / "same/MUSIC.LBX"), ReadBytes(archive));

  // Every song written back with the new writer, beside its MIDI file, where pack takes it from.
  const std::vector<std::string> songs = Songs(dir / "first");
  ASSERT_GE(songs.size(), GetParam().name == std::string("samples") ? 4u : 120u);
  for (const std::string& song : songs) Lbxtool({"xmi", dir / ("first/" + song)});
  fs::create_directory(dir / "packed");
  Lbxtool({"pack", dir / "first", "-o", dir / "packed/MUSIC.LBX"});
  Lbxtool({"extract", dir / "packed/MUSIC.LBX", "-o", dir / "again"});
  EXPECT_EQ(Songs(dir / "again"), songs);

  // mido reads every file of both extractions; the second plays the first's song.
  std::vector<std::string> pairs;
  for (const std::string& song : songs) {
    pairs.push_back(dir / ("first/" + song));
    pairs.push_back(dir / ("again/" + song));
  }
  int status = 0;
  const std::string match = packtesting::RunTestScript("songs_match.py", pairs, status);
  EXPECT_EQ(status, 0) << match;
}

TEST_P(SongRoundTrip, AnEditedSongPlaysAndSoundsAsEditedAfterPackingAndAWrongInstrumentIsHeard) {
  Lbxtool({"extract", Archive(), "-o", dir / "edit"});
  const std::string song = std::string("MUSIC_") + GetParam().edited;
  const std::string edited = dir / ("edit/" + song + ".mid");
  fs::copy_file(edited, dir / "original.mid");
  fs::copy_file(edited, dir / "wrong.mid");
  int status = 0;
  std::string out = packtesting::RunTestScript("edit_song.py", {"edit", edited}, status);
  ASSERT_EQ(status, 0) << out;
  out = packtesting::RunTestScript("edit_song.py", {"instrument", dir / "wrong.mid"}, status);
  ASSERT_EQ(status, 0) << out;

  fs::create_directory(dir / "packed");
  Lbxtool({"pack", dir / "edit", "-o", dir / "packed/MUSIC.LBX"});
  EXPECT_NE(err.find("1 encoded"), std::string::npos) << err;
  Lbxtool({"extract", dir / "packed/MUSIC.LBX", "-o", dir / "again"});
  // The other songs are copied: lbxtool writes the same files of them.
  for (const std::string& name : Songs(dir / "edit")) {
    if (name == song + ".mid") continue;
    EXPECT_EQ(ReadBytes(dir / ("again/" + name)), ReadBytes(dir / ("edit/" + name))) << name;
  }

  // seqconv's conversion of the packed entry, behind its 16 bytes of entry header.
  Lbxtool({"extract", "--raw", dir / "packed/MUSIC.LBX", "-o", dir / "raw"});
  const testkit::Bytes entry = ReadBytes(dir / ("raw/" + song + ".zun"));
  ASSERT_GT(entry.size(), 16u);
  fs::create_directory(dir / "seqconv");
  testkit::WriteBytes(dir / "seqconv/SONG.xmi", testkit::Bytes(entry.begin() + 16, entry.end()));
  ASSERT_EQ(testsupport::RunSeqconv({"SONG.xmi", "SONG.mid", "/Q"}, dir / "seqconv").exitCode, 255);
  const std::string back = dir / "back.mid";
  testkit::WriteBytes(back, StrictMidi(ReadBytes(dir / "seqconv/SONG.mid"), back));
  EXPECT_EQ(ReadBytes(back), ReadBytes(dir / ("again/" + song + ".mid")));

  out = packtesting::RunTestScript("songs_match.py", {edited, back}, status);
  EXPECT_EQ(status, 0) << out;
  out = packtesting::RunTestScript("renders_match.py", {edited, back}, status);
  EXPECT_EQ(status, 0) << out;
  // The check has teeth: one instrument changed and nothing else is heard.
  out = packtesting::RunTestScript("renders_match.py", {dir / "original.mid", dir / "wrong.mid"}, status);
  EXPECT_EQ(status, 1) << out;
}

INSTANTIATE_TEST_SUITE_P(Sets, SongRoundTrip,
                         ::testing::Values(TSongSet{"samples", "000"}, TSongSet{"corpus", "108"}),
                         [](const auto& info) { return std::string(info.param.name); });
