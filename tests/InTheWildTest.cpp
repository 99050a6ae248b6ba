// Velmark among the files of a real user: links at output names, an archive
// that shares its name or its bytes with an output, scratch files of the user's
// in other letter cases, pictures whose headers ask for more than any run
// should write, archives of the most entries the format allows, and a parent
// that ignores its children.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <filesystem>
#include <optional>
#include <sstream>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TestSupport.h"
#include "XmiWriter.h"
#include "platform/ProcessUtils.h"

namespace {

using namespace testkit;
using testsupport::ConvertedAlone;
using testsupport::FileExists;
using testsupport::ListFiles;
using testsupport::ReadBytes;
using testsupport::RunResult;
using testsupport::RunSeqconv;
using testsupport::RunVelmark;
using testsupport::TempDir;

namespace fs = std::filesystem;

Bytes TwoNoteSong(unsigned firstKey) {
  return MakeXmi(MelodySong(0, 0, 500000, {{firstKey, 30, 100}, {firstKey + 4, 20, 90}, {kRest, 10, 0}}));
}

// A music archive whose entries hold the songs given.
Bytes MusicArchive(const std::vector<Bytes>& songs) {
  std::vector<Bytes> entries;
  for (const Bytes& song : songs) entries.push_back(WithEntryHeader(song));
  return MakeLbx(entries);
}

// A picture entry: frames of nothing but their reset flag.
Bytes BlankPicture(unsigned width, unsigned height, unsigned frames) {
  return MakePicture(PictureLayout{width, height, std::nullopt, std::vector<Bytes>(frames, Bytes{0})});
}

// The size of the BMP file of one frame: 54 header bytes, rows of 3 bytes a pixel padded to 4.
std::uint64_t BmpFileSize(std::uint64_t width, std::uint64_t height) {
  return 54 + ((3 * width + 3) / 4 * 4) * height;
}

// Whether the name is a regular file of its own: no link, no other name for its bytes.
bool IsPlainFileOfItsOwn(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

std::string Canonical(const std::string& path) { return fs::canonical(path).string(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------
// An output replaces its name; the file a link at that name leads to keeps its bytes.

enum class LinkKind { Symbolic, Hard };

void PrintTo(LinkKind kind, std::ostream* os) { *os << (kind == LinkKind::Symbolic ? "symbolic link" : "hard link"); }

struct OutputCase {
  const char* label;
  const char* archive;
  std::vector<std::string> extraArgs;
  const char* output;  // the name velmark writes, where the link is planted
  bool outputStays;    // false for the scratch file, which is gone after the run
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

Bytes ArchiveFor(const OutputCase& c) {
  const std::string name = c.archive;
  if (name == "TABLES.LBX") return MakeLbx({FromText("a raw entry the archive controls"), FromText("and another")});
  if (name == "PICS.LBX") return MakeLbx({BlankPicture(3, 2, 1)});
  return MusicArchive({TwoNoteSong(60)});
}

class OutputNameWithALink : public ::testing::TestWithParam<std::tuple<OutputCase, LinkKind>> {};

TEST_P(OutputNameWithALink, IsReplacedWhileTheFileBehindItKeepsItsBytes) {
  const auto& [c, kind] = GetParam();
  const Bytes archive = ArchiveFor(c);
  std::vector<std::string> args{c.archive};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());

  TempDir plain;  // the same run with no link anywhere
  WriteBytes(plain / c.archive, archive);
  ASSERT_EQ(RunVelmark(args, plain.Path()).exitCode, 0);

  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  const Bytes victimBytes = FromText("the user's own file, which no run of velmark may change");
  const std::string victim = dir / "elsewhere/victim";
  WriteBytes(victim, victimBytes);
  WriteBytes(dir / c.archive, archive);
  if (kind == LinkKind::Symbolic)
    fs::create_symlink(victim, dir / c.output);
  else
    fs::create_hard_link(victim, dir / c.output);

  const RunResult run = RunVelmark(args, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(victim), victimBytes);
  EXPECT_TRUE(IsPlainFileOfItsOwn(victim)) << "the hard link to the user's file was not taken away";
  EXPECT_EQ(ListFiles(dir.Path()), ListFiles(plain.Path()));
  for (const std::string& name : ListFiles(plain.Path())) {
    EXPECT_EQ(ReadBytes(dir / name), ReadBytes(plain / name)) << name;
    EXPECT_TRUE(IsPlainFileOfItsOwn(dir / name)) << name;
  }
  EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.output)), c.outputStays);
}

const OutputCase kOutputCases[] = {
    {"RawCopy", "TABLES.LBX", {"/raw"}, "TABLES_000.zun", true},
    {"PictureFrame", "PICS.LBX", {}, "PICS_000_000.bmp", true},
    {"ScratchXmi", "MUSIC.LBX", {}, "Temp.xmi", false},
    {"ConvertedMusic", "MUSIC.LBX", {}, "MUSIC_000.mid", true},
};

INSTANTIATE_TEST_SUITE_P(InTheWild, OutputNameWithALink,
                         ::testing::Combine(::testing::ValuesIn(kOutputCases),
                                            ::testing::Values(LinkKind::Symbolic, LinkKind::Hard)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == LinkKind::Symbolic ? "BehindSymbolicLink"
                                                                                  : "BehindHardLink");
                         });

// A folder on a file system other than the one the test folders are on, or none.
class OtherFileSystemDir {
 public:
  explicit OtherFileSystemDir(const std::string& beside) {
    struct stat shm, here;
    if (stat("/dev/shm", &shm) != 0 || stat(beside.c_str(), &here) != 0 || shm.st_dev == here.st_dev) return;
    std::string pattern = "/dev/shm/velmark-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~OtherFileSystemDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(InTheWild, ConvertedMusicMovedAcrossFileSystemsReplacesALinkAtItsName) {
  TempDir work;
  OtherFileSystemDir game(work.Path());
  if (game.Path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  const Bytes song = TwoNoteSong(64);
  WriteBytes(game.Path() + "/MUSIC.LBX", MusicArchive({song}));
  const Bytes victimBytes = FromText("the user's own file");
  WriteBytes(work / "victim", victimBytes);
  fs::create_symlink(work / "victim", game.Path() + "/MUSIC_000.mid");

  const RunResult run = RunVelmark({game.Path() + "/MUSIC.LBX"}, work.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(work / "victim"), victimBytes);
  EXPECT_TRUE(IsPlainFileOfItsOwn(game.Path() + "/MUSIC_000.mid"));
  EXPECT_EQ(ReadBytes(game.Path() + "/MUSIC_000.mid"), ConvertedAlone(song));
  EXPECT_EQ(ListFiles(work.Path()), std::vector<std::string>{"victim"});
}

// ---------------------------------------------------------------------------
// The archive being read is never truncated: creating it under any name fails.

struct ReadArchiveCase {
  const char* label;
  const char* archive;        // the name velmark is given
  const char* output;         // the output name that leads to the archive's bytes
  bool symbolic;              // the output is a symbolic link to the archive (else a hard link, or the archive itself)
  std::vector<std::string> extraArgs;
};

void PrintTo(const ReadArchiveCase& c, std::ostream* os) { *os << c.label; }

class ArchiveBeingRead : public ::testing::TestWithParam<ReadArchiveCase> {};

TEST_P(ArchiveBeingRead, IsNeverCreatedOverAndKeepsEveryByte) {
  const ReadArchiveCase& c = GetParam();
  TempDir dir;
  const Bytes archive = MusicArchive({TwoNoteSong(60), TwoNoteSong(62)});
  WriteBytes(dir / c.archive, archive);
  if (std::string(c.output) != c.archive) {
    if (c.symbolic)
      fs::create_symlink(c.archive, dir / c.output);
    else
      fs::create_hard_link(dir / c.archive, dir / c.output);
  }
  std::vector<std::string> args{c.archive};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());

  const RunResult run = RunVelmark(args, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.err, "Velmark: Cannot create file \"" + Canonical(dir.Path()) + "/" + c.output + "\". "))
      << run.err;
  EXPECT_EQ(ReadBytes(dir / c.archive), archive);
}

INSTANTIATE_TEST_SUITE_P(InTheWild, ArchiveBeingRead,
                         ::testing::Values(ReadArchiveCase{"NamedLikeTheScratchXmi", "Temp.xmi", "Temp.xmi", false, {}},
                                           ReadArchiveCase{"NamedLikeTheScratchMidi", "Temp.MID", "Temp.MID", false, {}},
                                           ReadArchiveCase{"ScratchMidiIsAHardLinkToIt", "MUSIC.LBX", "Temp.MID",
                                                           false, {}},
                                           ReadArchiveCase{"ScratchXmiIsASymbolicLinkToIt", "MUSIC.LBX", "Temp.xmi",
                                                           true, {}},
                                           ReadArchiveCase{"EntryCopyIsAHardLinkToIt", "MUSIC.LBX", "MUSIC_000.zun",
                                                           false, {"/raw"}},
                                           ReadArchiveCase{"EntryCopyIsASymbolicLinkToIt", "MUSIC.LBX",
                                                           "MUSIC_001.zun", true, {"/raw"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Scratch files go by their exact names.

TEST(InTheWild, ScratchFilesOfTheUserInOtherLetterCasesAreNeitherUsedNorTouched) {
  TempDir dir;
  const std::vector<Bytes> songs{TwoNoteSong(60), TwoNoteSong(67)};
  WriteBytes(dir / "MUSIC.LBX", MusicArchive(songs));
  const std::vector<std::pair<std::string, Bytes>> users{
      {"TEMP.XMI", TwoNoteSong(40)},  // a song of its own: converting it in place of an entry would show
      {"temp.xmi", TwoNoteSong(45)},
      {"temp.mid", FromText("the user's temp.mid")},
      {"TEMP.MID", FromText("the user's TEMP.MID")},
  };
  for (const auto& [name, bytes] : users) WriteBytes(dir / name, bytes);

  const RunResult run = RunVelmark({"MUSIC.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "MUSIC_000.mid"), ConvertedAlone(songs[0]));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_001.mid"), ConvertedAlone(songs[1]));
  for (const auto& [name, bytes] : users) EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"MUSIC.LBX", "MUSIC_000.mid", "MUSIC_001.mid",
                                                               "TEMP.MID", "TEMP.XMI", "temp.mid", "temp.xmi"}));
}

// ---------------------------------------------------------------------------
// Pictures whose header asks for more BMP bytes than one entry may write.

struct HugePictureCase {
  const char* label;
  unsigned width, height, frames;
};

void PrintTo(const HugePictureCase& c, std::ostream* os) { *os << c.label; }

class HugePicture : public ::testing::TestWithParam<HugePictureCase> {};

TEST_P(HugePicture, IsRefusedBeforeItsFirstFrameWithTheSizeItWouldWrite) {
  const HugePictureCase& c = GetParam();
  TempDir dir;
  const Bytes archive = MakeLbx({BlankPicture(c.width, c.height, c.frames)});
  WriteBytes(dir / "PICS.LBX", archive);

  const RunResult run = RunVelmark({"PICS.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  const std::uint64_t total = BmpFileSize(c.width, c.height) * c.frames;
  ASSERT_GT(total, std::uint64_t{1} << 30);
  for (const std::string& part : {std::string("'PICS.LBX'"), std::string("'PICS_000.zungfx'"), std::to_string(total)})
    EXPECT_TRUE(Contains(run.err, part)) << part << " missing from: " << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"PICS.LBX"});
}

INSTANTIATE_TEST_SUITE_P(
    InTheWild, HugePicture,
    ::testing::Values(HugePictureCase{"OneFrameOfTwentyThousandSquare", 20000, 20000, 1},  // an archive of 43 bytes
                      HugePictureCase{"TwoFramesOf18900Square", 18900, 18900, 2},
                      HugePictureCase{"Frames65535OfSmallPictures", 80, 70, 65535}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InTheWild, HugePictureHeaderFitsInFortyThreeBytes) {
  EXPECT_EQ(MakeLbx({BlankPicture(20000, 20000, 1)}).size(), 43u);
}

// ---------------------------------------------------------------------------
// The most entries an archive can hold.

TEST(InTheWild, ArchiveOf65535EntriesIsReadNamedAndExtracted) {
  TempDir dir;
  constexpr unsigned kEntries = 65535;
  // Every entry is in the directory; one in 128 and the last hold bytes (the others
  // are empty and make no file), so the run stays light on the disk.
  std::vector<Bytes> entries(kEntries);
  std::vector<std::pair<std::string, Bytes>> written;
  for (unsigned i = 0; i < kEntries; ++i) {
    if (i % 128 != 0 && i != kEntries - 1) continue;
    entries[i] = Bytes{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 8)};
    std::ostringstream name;
    name << "BIG_" << std::setw(3) << std::setfill('0') << i << ".zun";
    written.emplace_back(name.str(), entries[i]);
  }
  WriteBytes(dir / "BIG.LBX", MakeLbx(entries));

  const RunResult run = RunVelmark({"BIG.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected{"BIG.LBX"};
  for (const auto& [name, bytes] : written) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(ListFiles(dir.Path()), expected);
  for (const auto& [name, bytes] : written) EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
  EXPECT_EQ(written.back().first, "BIG_65534.zun");
}

// ---------------------------------------------------------------------------
// A parent that ignores SIGCHLD.

// Runs the program from a shell that set SIGCHLD to ignored before it became the program.
RunResult RunIgnoringChildren(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workDir) {
  std::vector<std::string> shellArgs{"-c", "trap '' CHLD; exec \"$0\" \"$@\"", program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return testsupport::Run("/bin/bash", shellArgs, workDir);
}

TEST(InTheWild, MusicIsConvertedWhenTheParentIgnoresItsChildren) {
  TempDir dir;
  // The launcher really hands an ignored SIGCHLD on (bit 17 of the ignored set).
  const RunResult status = RunIgnoringChildren("/bin/grep", {"^SigIgn:", "/proc/self/status"}, dir.Path());
  ASSERT_EQ(status.exitCode, 0);
  const unsigned long long ignored = std::strtoull(status.out.substr(status.out.find(':') + 1).c_str(), nullptr, 16);
  ASSERT_NE(ignored & (1ull << (SIGCHLD - 1)), 0u) << status.out;

  const std::vector<Bytes> songs{TwoNoteSong(60), TwoNoteSong(72)};
  WriteBytes(dir / "MUSIC.LBX", MusicArchive(songs));
  const RunResult run = RunIgnoringChildren(VELMARK_EXE, {"MUSIC.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "MUSIC_000.mid"), ConvertedAlone(songs[0]));
  EXPECT_EQ(ReadBytes(dir / "MUSIC_001.mid"), ConvertedAlone(songs[1]));
}

TEST(InTheWild, WaitingForAChildGivesTheCallersIgnoredSigchldBack) {
  struct sigaction ignore {}, before {}, after {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
  EXPECT_NO_THROW(RunAndWait("/bin/true"));
  sigaction(SIGCHLD, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
