// The converter as a program: arguments, the files it finds and writes, what
// it prints, and its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "SeqconvTesting.h"

namespace {

using namespace seqconvtest;
using namespace testkit;
using namespace testsupport;

// Just the start of the output is fixed here; a credit line follows it. The tests check for it
// with rfind(kBanner, 0), which yields 0 when the output begins with this text.
const std::string kBanner = "\nXMI to MID converter version 1.2\n";

// A little valid song with one timbre (two instruments in the statistics, as
// the timbre count is read as a pair too); the output's size is 77 + 12 bytes.
Bytes SmallSong() { return XmiWithEvents({NoteOn(0, 0x3C, 0x64, 2), EndOfTrack(2)}); }

// The counts of 2 instruments, 0 drums and 1 voice are those of SmallSong, so this text fits no
// song with other counts. The size is that of the MIDI file, not of the input.
std::string Summary(const std::string& in, const std::string& out, std::size_t size) {
  return "\n\nInput  XMI-File:       " + in + "\nOutput MID-File:       " + out +
         "\nSize of MID-File:      " + std::to_string(size) +
         "\nNumber of instruments: 2\nNumber of drums:       0\nMax. voices at a time: 1\n\n";
}

// Each test gets a fresh temporary folder, which is also the converter's working folder. Relative
// names in the arguments therefore mean the same files as Path and Write do.
class CommandLine : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const Bytes& data = SmallSong()) { WriteBytes(Path(name), data); }
  RunResult Seqconv(const std::vector<std::string>& args) { return RunSeqconv(args, dir_.Path()); }
  // Lists the files directly in the folder, without subfolders, in byte order: capitals come
  // before small letters, so Two.MID stands ahead of one.MID.
  std::vector<std::string> Files() const { return ListFiles(dir_.Path()); }

  TempDir dir_;
};

TEST_F(CommandLine, ConvertsTempXmiIntoTempMidWithBannerProgressAndSummary) {
  Write("Temp.xmi");
  RunResult run = Seqconv({"Temp.xmi"});
  // A successful conversion ends with status 255; the failures tested here end with 1.
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"Temp.MID", "Temp.xmi"}));
  EXPECT_EQ(ReadBytes(Path("Temp.MID")).size(), 89u);

  EXPECT_EQ(run.out.rfind(kBanner, 0), 0u) << run.out;
  // The first empty line ends the heading. The next check looks for the first line break after the
  // banner and expects it at the same place, which holds only if the credit takes up a single
  // line.
  std::size_t bannerEnd = run.out.find("\n\n");
  ASSERT_NE(bannerEnd, std::string::npos);
  EXPECT_EQ(run.out.find('\n', kBanner.size()), bannerEnd) << "the credit is one line";
  EXPECT_NE(run.out.find("Bytes processed\r", bannerEnd), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("Bytes processed\r" + Summary("Temp.xmi", "Temp.MID", 89))) << run.out;
}

// The usage goes to the error output while the banner still goes to standard output.
TEST_F(CommandLine, WithoutArgumentsPrintsTheUsage) {
  RunResult run = Seqconv({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "Usage: seqconv <xmi-file> [<mid-file>] [/Q] [/Lx]\n"
            "       /Q  - quiet mode\n"
            "       /Lx - loop x-times\n");
  EXPECT_EQ(run.out.rfind(kBanner, 0), 0u);
}

// A bare "/" counts as an unknown option too, and "/X" alone is reported as such and not as a
// missing input. The valid a.xmi named beside the bad option must not be converted, which the file
// list at the end proves.
TEST_F(CommandLine, UnknownOptionEndsBeforeAnyFileIsTouched) {
  Write("a.xmi");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.xmi", "/X"}, {"a.xmi", "/q", "/"}, {"/X"}, {"a.xmi", "out", "/Lx", "/Z"}}) {
    RunResult run = Seqconv(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Unknown option(s) specified !\n");
    EXPECT_EQ(run.out.rfind(kBanner, 0), 0u);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"a.xmi"});
}

// A folder does not count as an input even when its name fits, and neither does a file whose name
// begins with a dot, even when named exactly. "/Q" alone is a known option without an input, so it
// gets this message and not the usage.
TEST_F(CommandLine, NoMatchingFileEndsWithAMessage) {
  Write("a.xmi");
  std::filesystem::create_directory(Path("folder.xmi"));
  Write(".hidden.xmi");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"b.xmi"}, {"b"}, {"folder.xmi"}, {".hidden.xmi"}, {"a.xm"}, {"/Q"}}) {
    RunResult run = Seqconv(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    EXPECT_EQ(run.err, "Couldn't open input file!\n") << args[0];
  }
}

TEST_F(CommandLine, NameWithoutExtensionLooksForXmiWithoutRegardToCase) {
  Write("song.xmi");
  for (std::string argument : {"song", "SONG.XMI", "S?ng.*"}) {
    RunResult run = Seqconv({argument, "/Q"});
    EXPECT_EQ(run.exitCode, 255) << argument << run.err;
    // The output takes its name from the file found, not from the argument: SONG.XMI still gives
    // song.MID.
    EXPECT_EQ(Files(), (std::vector<std::string>{"song.MID", "song.xmi"})) << argument;
    // Removed so that the next round has to create it again, and so that "S?ng.*" finds no second
    // file to match.
    std::filesystem::remove(Path("song.MID"));
  }
}

// The scratch file velmark writes, next to case variants of its name: each
// name converts its own file, whatever sorts first.
TEST_F(CommandLine, NameWithoutWildcardsTakesTheFileOfExactlyThatName) {
  // Each file holds a note of a different key, so the key in the output tells which of the four
  // was converted.
  const std::vector<std::pair<std::string, unsigned>> variants{
      {"Temp.xmi", 0x3C}, {"TEMP.XMI", 0x3E}, {"temp.xmi", 0x40}, {"Temp.XMI", 0x41}};
  for (const auto& [name, key] : variants) Write(name, XmiWithEvents({NoteOn(0, key, 0x64, 2), EndOfTrack(2)}));
  for (const auto& [name, key] : variants) {
    RunResult run = Seqconv({name, "out", "/Q"});
    EXPECT_EQ(run.exitCode, 255) << name << run.err;
    Bytes track = Track(ReadBytes(Path("out.MID")));
    ASSERT_GE(track.size(), 2u) << name;
    // Track's bytes begin with the note-on status, so the key is the second byte, as in 90 40 64.
    EXPECT_EQ(track[1], key) << name;
  }
  RunResult run = Seqconv({"Temp.xmi"});
  EXPECT_NE(run.out.find("\nInput  XMI-File:       Temp.xmi\n"), std::string::npos) << run.out;
  EXPECT_TRUE(FileExists(Path("Temp.MID")));
}

TEST_F(CommandLine, CaseVariantCountsOnlyWhenItIsTheOnlyOne) {
  Write("Song.xmi");
  // No file has exactly this name, and Song.xmi is the one variant, so it is taken and gives
  // Song.MID.
  RunResult run = Seqconv({"song.xmi", "/Q"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_TRUE(FileExists(Path("Song.MID")));

  // Now two files differ from the arguments below in case alone. None of the arguments names
  // either exactly, so the choice is open and the converter refuses instead of picking one.
  Write("SONG.XMI");
  for (std::string argument : {"song.xmi", "song", "sOnG.XmI"}) {
    run = Seqconv({argument, "/Q"});
    EXPECT_EQ(run.exitCode, 1) << argument;
    EXPECT_EQ(run.err, "Couldn't open input file!\n") << argument;
  }
  run = Seqconv({"s*.xmi", "/Q"});  // a wildcard takes them all
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_TRUE(FileExists(Path("SONG.MID")));
}

TEST_F(CommandLine, WildcardConvertsEveryMatchingFileWithASummaryEach) {
  Write("one.xmi");
  Write("Two.XMI");
  Write("three.tune.xmi");
  Write("other.dat");
  std::filesystem::create_directory(Path("dir.xmi"));
  RunResult run = Seqconv({"*.xmi"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  // The output name is cut at the first dot, so three.tune.xmi becomes three.MID. The folder
  // dir.xmi and other.dat are passed over.
  EXPECT_EQ(Files(), (std::vector<std::string>{"Two.MID", "Two.XMI", "one.MID", "one.xmi", "other.dat", "three.MID",
                                               "three.tune.xmi"}));
  // Reported in name order without regard to case.
  std::size_t one = run.out.find(Summary("one.xmi", "one.MID", 89));
  // "Two" has to come last here, although a plain byte comparison would put its capital letter
  // first.
  std::size_t three = run.out.find(Summary("three.tune.xmi", "three.MID", 89));
  std::size_t two = run.out.find(Summary("Two.XMI", "Two.MID", 89));
  ASSERT_NE(one, std::string::npos) << run.out;
  ASSERT_NE(three, std::string::npos) << run.out;
  ASSERT_NE(two, std::string::npos) << run.out;
  EXPECT_LT(one, three);
  EXPECT_LT(three, two);
}

TEST_F(CommandLine, SecondArgumentNamesTheOutput) {
  // This song holds no note, so its conversion differs in size from that of b.xmi. Both are
  // written to out.MID one after the other, and the 89 bytes found there show that b.xmi came
  // last.
  Write("a.xmi", XmiWithEvents({EndOfTrack()}));
  Write("b.xmi");
  RunResult run = Seqconv({"*.xmi", "out", "/Q"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.xmi", "b.xmi", "out.MID"}));
  EXPECT_EQ(ReadBytes(Path("out.MID")).size(), 89u) << "the last file's conversion remains";

  run = Seqconv({"a.xmi", "song.mid"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(FileExists(Path("song.mid")));
  EXPECT_NE(run.out.find("\nOutput MID-File:       song.mid\n"), std::string::npos);

  // The dot belongs to the folder's name, not to the file's, so tune still gets the extension
  // .MID.
  std::filesystem::create_directory(Path("out.d"));
  run = Seqconv({"a.xmi", "out.d/tune"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(FileExists(Path("out.d/tune.MID")));

  run = Seqconv({"b.xmi", "/Q", "out2"});  // an option in second place is no output name
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(FileExists(Path("b.MID")));
  EXPECT_FALSE(FileExists(Path("out2.MID")));
}

TEST_F(CommandLine, QuietOptionLeavesOnlyTheBanner) {
  Write("a.xmi");
  // The letter may be of either case and further letters may follow it: /quiet works like /Q.
  for (std::string option : {"/Q", "/q", "/quiet"}) {
    RunResult run = Seqconv({"a.xmi", option});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.out.rfind(kBanner, 0), 0u);
    EXPECT_TRUE(run.out.ends_with("\n\n")) << run.out;
    EXPECT_EQ(run.out.find("Bytes processed"), std::string::npos) << option;
    EXPECT_EQ(run.out.find("Input  XMI-File"), std::string::npos) << option;
  }
}

TEST_F(CommandLine, LongNamesAreNotCut) {
  const std::string base = "a-rather-long-name-for-a-little-song.with.dots";
  Write(base + ".xmi");
  RunResult run = Seqconv({base + ".xmi", "an-output-name-much-longer-than-twelve"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_TRUE(FileExists(Path("an-output-name-much-longer-than-twelve.MID")));
  run = Seqconv({base + ".xmi"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  // Without an output name the base is again cut at its first dot, which drops ".with.dots" but
  // none of the long part before it.
  EXPECT_TRUE(FileExists(Path("a-rather-long-name-for-a-little-song.MID")));
}

// The input is looked for and read in its folder; the output goes to the
// current folder under the found name.
TEST_F(CommandLine, InputFromAnotherFolderIsConvertedIntoTheCurrentFolder) {
  std::filesystem::create_directories(Path("music.d/sub"));
  Write("music.d/sub/Tune.xmi");
  Write("music.d/sub/Other.xmi");
  // The dot in music.d must not pass for an extension: .xmi is still added to tune, and Tune.xmi
  // is then found without regard to case.
  RunResult run = Seqconv({"music.d/sub/tune"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_NE(run.out.find("\nInput  XMI-File:       Tune.xmi\n"), std::string::npos);
  EXPECT_EQ(Files(), std::vector<std::string>{"Tune.MID"});

  run = Seqconv({"music.d/sub/*.xmi", "/Q"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(Files(), (std::vector<std::string>{"Other.MID", "Tune.MID"}));
  // The folder read from gains no files; both conversions went to the working folder.
  EXPECT_EQ(ListFiles(Path("music.d/sub")), (std::vector<std::string>{"Other.xmi", "Tune.xmi"}));
}

// Absolute paths begin with "/" like options do; a further "/" tells them apart.
TEST_F(CommandLine, AbsolutePathsAreNamesNotOptions) {
  std::filesystem::create_directories(Path("in"));
  std::filesystem::create_directories(Path("out"));
  Write("in/song.xmi");
  // Path gives absolute names here, each with several slashes, while "/q" with its single slash is
  // still read as an option.
  RunResult run = Seqconv({Path("in/song"), Path("out/tune"), "/q"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(ListFiles(Path("out")), std::vector<std::string>{"tune.MID"});
}

TEST_F(CommandLine, OutputThatWouldReplaceTheInputIsRefused) {
  Bytes song = SmallSong();
  // With song.MID as the input, the default output name is song.MID as well, so the clash arises
  // without a second argument.
  Write("song.MID", song);
  Write("a.xmi", song);
  // A hard link is the same file under a different name, so comparing names would not find this
  // clash; "./a.xmi" is another such spelling.
  ASSERT_EQ(link(Path("a.xmi").c_str(), Path("linked.mid").c_str()), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"song.MID"}, {"a.xmi", "a.xmi"}, {"a.xmi", "linked.mid"}, {"a.xmi", "./a.xmi"}}) {
    RunResult run = Seqconv(args);
    EXPECT_EQ(run.exitCode, 1) << args.back();
    EXPECT_EQ(run.err, "Output file would overwrite the input file!\n") << args.back();
  }
  // Unchanged contents show that the refusal comes before the output is opened, which would
  // already have emptied the file. As linked.mid shares its data with a.xmi, the check of a.xmi
  // covers both.
  EXPECT_EQ(ReadBytes(Path("song.MID")), song);
  EXPECT_EQ(ReadBytes(Path("a.xmi")), song);
}

TEST_F(CommandLine, OutputThatCannotBeCreatedEndsWithAMessage) {
  Write("a.xmi");
  // A missing output folder is not created on the way; the conversion fails instead.
  RunResult run = Seqconv({"a.xmi", "no-such-folder/out"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Error creating output file!\n");
}

TEST_F(CommandLine, NextFileKeepsTheTempoButNotThePendingNotes) {
  // The first file leaves factor 4.0 and one note-off pending.
  Write("a.xmi", XmiWithEvents({Tempo(500000), NoteOn(0, 0x30, 0x64, 1), EndOfTrack()}));
  Write("b.xmi", XmiWithEvents({NoteOn(0, 0x40, 0x64, 3), EndOfTrack(5)}));
  RunResult run = Seqconv({"*.xmi"});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  // The track ends at once, before the note's end is due, so no note-off for key 30 appears. The
  // tempo 500000 is written as 07 A1 20.
  EXPECT_EQ(Hex(Track(ReadBytes(Path("a.MID")))), "FF 51 03 07 A1 20 00 90 30 64 00 FF 2F 00 00");
  // The factor 4 from the first file still applies: the length 3 becomes 12, written 0C, and the
  // end at 5 becomes 20, which is 8 after the note-off. No note-off for key 30 turns up here, so
  // the pending note was dropped between the files.
  EXPECT_EQ(Hex(Track(ReadBytes(Path("b.MID")))), "90 40 64 0C 80 40 7F 08 FF 2F 00 00");
}

}  // namespace
