// Music entries through the converter program: MIDI files next to the archive,
// the two entries kept as XMI, the scratch files and the converter's failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "LbxWriter.h"
#include "TestSupport.h"
#include "XmiWriter.h"

using namespace testkit;
using testsupport::ConvertedAlone;
using testsupport::FileExists;
using testsupport::ListFiles;
using testsupport::ReadBytes;
using testsupport::RunSeqconv;
using testsupport::RunVelmark;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Two notes, firstKey and the key two above it, with a rest after them. A different firstKey gives
// different bytes, so the tests can tell one song from another.
Bytes Song(unsigned firstKey) {
  return MakeXmi(MelodySong(0, 0, 500000, {{firstKey, 30, 100}, {firstKey + 2, 30, 100}, {kRest, 10, 0}}));
}

// An archive whose entries 0, 1, 62 and 78 are songs; the others are empty.
std::vector<Bytes> MusicEntries() {
  // 79 entries make 78 the last index. The entries not filled below stay empty vectors.
  std::vector<Bytes> entries(79);
  // The first keys come out as 60, 61, 74 (62 % 24 is 14) and 66 (78 % 24 is 6). All four differ,
  // so output written under the wrong entry number would fail the byte comparisons.
  for (std::size_t i : {0, 1, 62, 78}) entries[i] = WithEntryHeader(Song(60 + static_cast<unsigned>(i % 24)));
  return entries;
}

// Drops the 16 bytes in front of the music. The entry must hold at least 16 bytes, so the empty
// entries of MusicEntries must not be passed here.
Bytes WithoutHeader(const Bytes& entry) { return Bytes(entry.begin() + 16, entry.end()); }

void WriteScript(const std::string& path, const std::string& body) {
  WriteBytes(path, FromText("#!/bin/sh\n" + body + "\n"));
  // Without the execute bit the script could not be started, and a test would meet a different
  // failure from the one it is after.
  chmod(path.c_str(), 0755);
}

}  // namespace

TEST(MusicExport, ConvertsEveryMusicEntryAndKeepsEntries62And78AsXmi) {
  TempDir dir;
  const std::vector<Bytes> entries = MusicEntries();
  WriteBytes(dir / "MUSIC.LBX", MakeLbx(entries));

  auto run = RunVelmark({"MUSIC.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The exact list also shows that the 75 empty entries give no file and that no scratch file
  // stays behind.
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"MUSIC.LBX", "MUSIC_000.mid", "MUSIC_001.mid",
                                                               "MUSIC_062.xmi", "MUSIC_078.xmi"}));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_000.mid"), ConvertedAlone(WithoutHeader(entries[0])));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_001.mid"), ConvertedAlone(WithoutHeader(entries[1])));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_062.xmi"), WithoutHeader(entries[62]));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_078.xmi"), WithoutHeader(entries[78]));
}

TEST(MusicExport, ExemptionHoldsOnlyForTheExactUpperCaseName) {
  TempDir dir;
  WriteBytes(dir / "music.lbx", MakeLbx(MusicEntries()));
  WriteBytes(dir / "SOUND.LBX", MakeLbx(MusicEntries()));
  // With no argument, velmark is expected to work through both archives in the current folder.
  auto run = RunVelmark({}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"music_062.mid", "music_078.mid", "SOUND_062.mid", "SOUND_078.mid"})
    EXPECT_TRUE(FileExists(dir / name)) << name;
  EXPECT_FALSE(FileExists(dir / "music_062.xmi"));
}

TEST(MusicExport, ArchiveInAnotherFolderGetsTheMidiFilesWhileScratchStaysHere) {
  TempDir dir;
  fs::create_directory(dir / "game");
  fs::create_directory(dir / "work");
  const std::vector<Bytes> entries = MusicEntries();
  WriteBytes(dir / "game/MUSIC.LBX", MakeLbx(entries));

  auto run = RunVelmark({dir / "game/MUSIC.LBX"}, dir / "work");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "game/MUSIC_000.mid"), ConvertedAlone(WithoutHeader(entries[0])));
  EXPECT_EQ(ReadBytes(dir / "game/MUSIC_062.xmi"), WithoutHeader(entries[62]));
  EXPECT_EQ(ListFiles(dir / "work"), std::vector<std::string>{});  // no scratch file left behind
}

TEST(MusicExport, SecondRunGivesTheSameFilesAndReplacesStaleOnes) {
  TempDir dir;
  WriteBytes(dir / "MUSIC.LBX", MakeLbx(MusicEntries()));
  ASSERT_EQ(RunVelmark({"MUSIC.LBX"}, dir.Path()).exitCode, 0);
  // Read before the second run, which writes the same file again.
  const Bytes first = ReadBytes(dir / "MUSIC_000.mid");
  WriteBytes(dir / "MUSIC_001.mid", FromText("stale"));
  // A leftover scratch file must neither end up as a song nor survive the run, as the file list at
  // the end checks.
  WriteBytes(dir / "Temp.MID", FromText("stale scratch"));

  auto again = RunVelmark({"MUSIC.LBX"}, dir.Path());
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadBytes(dir / "MUSIC_000.mid"), first);
  EXPECT_EQ(ReadBytes(dir / "MUSIC_001.mid"), ConvertedAlone(WithoutHeader(MusicEntries()[1])));
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"MUSIC.LBX", "MUSIC_000.mid", "MUSIC_001.mid",
                                                               "MUSIC_062.xmi", "MUSIC_078.xmi"}));
}

TEST(MusicExport, RefusedMusicEndsTheRunAndLeavesTheScratchXmi) {
  TempDir dir;
  Bytes broken = FromText("FORM but no sequence inside at all");
  // The sound song comes second, so the missing SONGS_001.mid shows that the run stopped at entry
  // 0 instead of skipping it.
  WriteBytes(dir / "SONGS.LBX", MakeLbx({WithEntryHeader(broken), WithEntryHeader(Song(60))}));

  auto run = RunVelmark({"SONGS.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Error returned from 'SEQCONV.exe Temp.xmi', error code 1"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(dir / "Temp.xmi"), broken);
  EXPECT_FALSE(FileExists(dir / "SONGS_001.mid"));
}

// A copy of velmark in a folder of its own, with whatever converter we put beside it.
class LonelyVelmark : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, on a new TempDir. No converter is put into bin here; a
  // test that wants one adds its own script.
  void SetUp() override {
    fs::create_directory(dir / "bin");
    fs::create_directory(dir / "work");
    fs::copy_file(VELMARK_EXE, dir / "bin/velmark");
    WriteBytes(dir / "work/MUSIC.LBX", MakeLbx({WithEntryHeader(Song(60))}));
  }
  testsupport::RunResult Extract() {
    // The short PATH keeps a converter installed elsewhere out of reach, while the scripts still
    // find touch.
    return testsupport::Run(dir / "bin/velmark", {"MUSIC.LBX"}, dir / "work", {"PATH=/usr/bin:/bin"});
  }
  TempDir dir;
};

TEST_F(LonelyVelmark, NeverRunsAConverterFromTheCurrentFolder) {
  // Had either script run, it would have left the marker file that the last check looks for.
  WriteScript(dir / "work/seqconv", "touch ran-from-current-folder; exit 255");
  WriteScript(dir / "work/SEQCONV.exe", "touch ran-from-current-folder; exit 255");
  auto run = Extract();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Error running 'SEQCONV.exe Temp.xmi', error code 2"), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(dir / "work/ran-from-current-folder"));
}

TEST_F(LonelyVelmark, ConverterThatLeavesNoMidiIsAFailureNamingBothFiles) {
  WriteScript(dir / "bin/SeqConv", "exit 255");  // any letter case will do
  auto run = Extract();
  EXPECT_EQ(run.exitCode, 1);
  // Exit code 255 alone is not reported as a converter error: the run gets as far as moving
  // Temp.MID and fails there, because the script wrote none.
  EXPECT_NE(run.err.find("Cannot move the converted music \"Temp.MID\" to \"MUSIC_000.mid\". No such file"),
            std::string::npos)
      << run.err;
}

TEST_F(LonelyVelmark, ConverterKilledBySignalIsAFailure) {
  // Temp.mid is created first, so the failure can only come from the signal and not from a missing
  // result. $$ is the script's own process number.
  WriteScript(dir / "bin/seqconv", "touch Temp.mid; kill -9 $$");
  auto run = Extract();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Error returned from 'SEQCONV.exe Temp.xmi', ended by signal 9"), std::string::npos)
      << run.err;
  EXPECT_FALSE(FileExists(dir / "work/MUSIC_000.mid"));
}
