// The velmark program as a user runs it: batch runs, single archives, /raw,
// failures and their exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "TestSupport.h"

using testkit::Bytes;
using testkit::FromText;
using testkit::MakeLbx;
using testsupport::FileExists;
using testsupport::ListFiles;
using testsupport::ReadBytes;
using testsupport::RunVelmark;
using testsupport::TempDir;

namespace {

// Entries that no kind rule recognises, so they are copied whole.
const Bytes Plain1 = FromText("plain entry number one");
const Bytes Plain2 = FromText("second plain entry, a little longer");

// A regular archive except for its signature, which is one off in the lowest byte. Where a test
// expects a file to be passed over, this content makes the run fail if the program opens it after
// all.
Bytes BadSignatureArchive() {
  testkit::LbxLayout layout = testkit::LayoutFor({Plain1});
  layout.signature = 0xFEAE;
  return MakeLbx(layout);
}

}  // namespace

TEST(BatchRun, ExtractsEveryArchiveFoundWithoutRegardToCaseThenSaysDone) {
  TempDir dir;
  testkit::WriteBytes(dir / "MUSIC.LBX", MakeLbx({Plain1, Plain2}));
  testkit::WriteBytes(dir / "b.lbx", MakeLbx({Plain2}));
  testkit::WriteBytes(dir / "C.Lbx", MakeLbx({Plain1}));
  // The hidden file and the one with another extension hold bad signatures, so opening either
  // would change the exit status and the error text, even if no output file gave it away.
  testkit::WriteBytes(dir / ".hidden.lbx", BadSignatureArchive());
  testkit::WriteBytes(dir / "other.dat", BadSignatureArchive());
  // A folder can match the name pattern too. It must be skipped, since it cannot be read as an
  // archive.
  std::filesystem::create_directory(dir / "folder.lbx");

  auto run = RunVelmark({}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Done\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir / "MUSIC_000.zun"), Plain1);
  EXPECT_EQ(ReadBytes(dir / "MUSIC_001.zun"), Plain2);
  // Output names keep the letter case of the archive's stem, although the search for archives
  // ignores case.
  EXPECT_EQ(ReadBytes(dir / "b_000.zun"), Plain2);
  EXPECT_EQ(ReadBytes(dir / "C_000.zun"), Plain1);
  EXPECT_FALSE(FileExists(dir / ".hidden_000.zun"));
}

TEST(BatchRun, EmptyFirstArgumentAlsoRunsTheBatch) {
  TempDir dir;
  testkit::WriteBytes(dir / "A.LBX", MakeLbx({Plain1}));
  // An empty string in first place counts as no archive name. "Done" is the sign of a batch,
  // because a run on one archive prints nothing.
  auto run = RunVelmark({""}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Done\n");
  EXPECT_TRUE(FileExists(dir / "A_000.zun"));
}

TEST(BatchRun, FolderWithoutArchivesOrWithOnlyEmptyEntriesJustSaysDone) {
  TempDir dir;
  auto nothing = RunVelmark({}, dir.Path());
  EXPECT_EQ(nothing.exitCode, 0);
  EXPECT_EQ(nothing.out, "Done\n");

  // Three entries of no bytes make a valid archive that yields no files, so the folder listing
  // below must still show the archive alone.
  testkit::WriteBytes(dir / "E.LBX", MakeLbx(std::vector<Bytes>(3)));
  auto empty = RunVelmark({}, dir.Path());
  EXPECT_EQ(empty.out, "Done\n");
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"E.LBX"});
}

TEST(BatchRun, FailureInTheSecondArchiveStopsTheRunWithItsMessage) {
  TempDir dir;
  testkit::WriteBytes(dir / "A.LBX", MakeLbx({Plain1}));
  testkit::WriteBytes(dir / "B.LBX", BadSignatureArchive());
  testkit::WriteBytes(dir / "C.LBX", MakeLbx({Plain2}));

  // The expected files depend on the archives being taken in name order: A is finished before B
  // fails, and C is never started. What A produced stays on disk.
  auto run = RunVelmark({}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  // "Done" is printed only after the whole batch has succeeded.
  EXPECT_EQ(run.out, "");
  // Only the end of the message is matched, which leaves the folder part in front of B.LBX open.
  EXPECT_NE(run.err.find("B.LBX bytes 3-6 were not the expected LBX signature $ADFE0000"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(dir / "A_000.zun"), Plain1);
  EXPECT_FALSE(FileExists(dir / "C_000.zun"));
}

TEST(SingleArchive, OffsetsOutOfOrderNameTheHighestSuchEntryAndWriteNothing) {
  TempDir dir;
  testkit::LbxLayout layout;
  layout.count = 3;
  // Entry 0, from 24 to 100, is in order by itself, yet no file may appear for it. The whole
  // directory has to be checked before the first entry is exported.
  layout.offsets = {24, 100, 50, 200};
  layout.body = Bytes(200, 'x');
  testkit::WriteBytes(dir / "MAIN.LBX", MakeLbx(layout));

  auto run = RunVelmark({"MAIN.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  // The whole error output is compared. The names in it are relative because the archive was given
  // by a relative path.
  EXPECT_EQ(run.err, "Velmark: 'MAIN.LBX' contains 'MAIN_001' with an offset 100 past its ending 50\n");
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"MAIN.LBX"});
}

TEST(SingleArchive, WritesEntriesNextToTheArchiveAndSkipsEmptyOnes) {
  TempDir dir;
  std::filesystem::create_directory(dir / "game");
  std::filesystem::create_directory(dir / "work");
  testkit::WriteBytes(dir / "game/X.LBX", MakeLbx({Plain1, {}, Plain2}));

  // The working folder differs from the archive's folder, so the two listings show which of them
  // decides where the output goes.
  auto run = RunVelmark({"../game/X.LBX"}, dir / "work");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");  // no "Done" for a single archive
  // The empty entry leaves a gap in the numbers: entry 2 remains X_002 and does not move up to
  // X_001.
  EXPECT_EQ(ListFiles(dir / "game"), (std::vector<std::string>{"X.LBX", "X_000.zun", "X_002.zun"}));
  EXPECT_EQ(ListFiles(dir / "work"), std::vector<std::string>{});
}

TEST(SingleArchive, RawSwitchCopiesEveryEntryExactlyAndOnlyInThatSpelling) {
  TempDir dir;
  Bytes music(16, 0);
  // With detection on, this entry is not written as X_000.zun, as the loop below expects. A .zun
  // copy of it therefore proves that /raw took effect.
  testkit::PutText(music, "FORM and what follows");
  testkit::WriteBytes(dir / "X.LBX", MakeLbx({music, Plain1}));

  auto raw = RunVelmark({"X.LBX", "/raw"}, dir.Path());
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(ReadBytes(dir / "X_000.zun"), music);
  EXPECT_EQ(ReadBytes(dir / "X_001.zun"), Plain1);

  for (const char* other : {"/RAW", "-raw", "anything"}) {
    // Each spelling gets a fresh folder, because the X_000.zun left by the raw run above would
    // make the check fail.
    TempDir again;
    testkit::WriteBytes(again / "X.LBX", MakeLbx({music}));
    // The correct "/raw" stands in third place here and must have no effect, as the switch counts
    // only directly after the archive name. The exit status is not looked at, since just the
    // missing .zun matters.
    RunVelmark({"X.LBX", other, "/raw"}, again.Path());
    EXPECT_FALSE(FileExists(again / "X_000.zun")) << other << ": kind detection should stay on";
  }
}

TEST(SingleArchive, SecondRunReplacesEveryCopy) {
  TempDir dir;
  // The longer entry goes first, 35 bytes against 22. If the second run wrote over the old file
  // without cutting it, the last 13 bytes of the old copy would remain.
  testkit::WriteBytes(dir / "X.LBX", MakeLbx({Plain2}));
  RunVelmark({"X.LBX"}, dir.Path());
  testkit::WriteBytes(dir / "X.LBX", MakeLbx({Plain1}));
  auto run = RunVelmark({"X.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "X_000.zun"), Plain1);
}

TEST(SingleArchive, ReportsFileLayerFailures) {
  TempDir dir;
  auto missing = RunVelmark({"NONE.LBX"}, dir.Path());
  EXPECT_EQ(missing.exitCode, 1);
  // Unlike the directory messages, this one carries the full path although the argument was
  // relative.
  EXPECT_NE(missing.err.find("Cannot open file \"" + dir / "NONE.LBX" + "\". No such file or directory"),
            std::string::npos)
      << missing.err;

  // The directory lies, pointing the entry past the end of the file.
  testkit::LbxLayout layout = testkit::LayoutFor({Plain1});
  // The entry now claims 122 bytes where 22 exist. Its offsets are still in order and in range, so
  // the directory is accepted and the failure comes when the data is read.
  layout.offsets.back() += 100;
  testkit::WriteBytes(dir / "PAST.LBX", MakeLbx(layout));
  auto past = RunVelmark({"PAST.LBX", "/raw"}, dir.Path());
  EXPECT_EQ(past.exitCode, 1);
  EXPECT_NE(past.err.find("Stream read error"), std::string::npos) << past.err;

  std::filesystem::create_directory(dir / "X_000.zun");  // the output name is taken by a folder
  testkit::WriteBytes(dir / "X.LBX", MakeLbx({Plain1}));
  auto blocked = RunVelmark({"X.LBX"}, dir.Path());
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.err.find("Cannot create file \"" + dir / "X_000.zun" + "\". Is a directory"),
            std::string::npos)
      << blocked.err;
}
