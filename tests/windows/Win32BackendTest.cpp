// The Win32 backend of the platform layer, run under wine: files shared for
// reading only, links replaced rather than written through, the batch search
// with its short-name trap, the converter search that never looks in the
// current folder, exit codes and crashes of a child, and labels drawn by GDI.
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/DirSearch.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/ProcessUtils.h"
#include "platform/Streams.h"

#include <windows.h>
#undef DeleteFile
#undef TextOut

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder, made the current one while the object lives, removed with its contents afterwards.
class TScratchFolder {
 public:
  // The process id keeps parallel test programs apart and the serial keeps folders within one
  // program apart. The path ends in a backslash, which operator/ relies on. Because the folder
  // becomes current, tests can also pass bare file names.
  TScratchFolder() {
    char temp[MAX_PATH + 1];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    path_ = std::string(temp) + "velmark-win-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial) + "\\";
    fs::create_directories(path_);
    char previous[MAX_PATH + 1];
    GetCurrentDirectoryA(MAX_PATH, previous);
    previous_ = previous;
    SetCurrentDirectoryA(path_.c_str());
  }
  ~TScratchFolder() {
    // The current folder is restored first because Windows does not remove a folder that a process
    // is using as its current one.
    SetCurrentDirectoryA(previous_.c_str());
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Plain concatenation, so a command line such as dir / "stray.exe exit 7" works too. The
  // operator binds tighter than +, which lets the expected messages below be built without
  // parentheses.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is no longer held when a
  // test opens it.
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Returns the message of the expected exception type, or an empty string when nothing was thrown.
// An exception of another type passes through and fails the test.
template <typename Failure, typename Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

// An empty result means RunAndWait accepted the child's end.
std::string FailureOf(const std::string& commandLine) {
  return MessageOf<Exception>([&] { RunAndWait(commandLine); });
}

std::string OwnFolder() {
  char path[MAX_PATH + 1];
  std::string own(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  // Keeps the trailing separator, so a file name can be appended directly: "C:\t\a.exe" gives
  // "C:\t\".
  return own.substr(0, own.find_last_of("\\/") + 1);
}

}  // namespace

TEST(Win32FileStream, ReadersShareTheFileButNobodyMayWriteOrReplaceItMeanwhile) {
  TScratchFolder dir;
  WriteText(dir / "ARCHIVE.LBX", "archive bytes");
  {
    // Both readers stay open to the end of this block, so the attempts to create and to replace
    // the file run against held handles.
    TFileStream reader(dir / "ARCHIVE.LBX", TFileMode::OpenRead);
    TFileStream secondReader(dir / "ARCHIVE.LBX", TFileMode::OpenRead);
    const std::string refused =
        MessageOf<EFCreateError>([&] { TFileStream writer(dir / "ARCHIVE.LBX", TFileMode::Create); });
    // rfind with position 0 tests for a prefix; the rest of the message is the system's own text,
    // which varies with the language.
    EXPECT_EQ(refused.rfind("Cannot create file \"" + dir / "ARCHIVE.LBX" + "\". ", 0), 0u) << refused;
    EXPECT_GT(refused.size(), ("Cannot create file \"" + dir / "ARCHIVE.LBX" + "\". ").size()) << "no system text";
    // Renaming another file over the name must be refused as well, not just opening it for
    // writing.
    EXPECT_FALSE(MoveFileExA((dir / "other").c_str(), (dir / "ARCHIVE.LBX").c_str(), MOVEFILE_REPLACE_EXISTING));
    char bytes[7];
    // Reading after the refused attempts shows that they left the open file's contents intact.
    secondReader.ReadBuffer(bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "archive");
  }
  EXPECT_EQ(ReadText(dir / "ARCHIVE.LBX"), "archive bytes");
  TFileStream writer(dir / "ARCHIVE.LBX", TFileMode::Create);  // free once the readers are gone
  EXPECT_EQ(writer.Size(), 0);
}

TEST(Win32FileStream, CreatingOverAHardLinkReplacesTheNameAndLeavesTheOtherFileAlone) {
  TScratchFolder dir;
  WriteText(dir / "precious.txt", "keep me");
  // Both names now refer to the same file data, so writing through OUT_000.zun would change
  // precious.txt as well.
  ASSERT_TRUE(CreateHardLinkA((dir / "OUT_000.zun").c_str(), (dir / "precious.txt").c_str(), nullptr));
  {
    // The block closes the output before both names are read back.
    TFileStream output(dir / "OUT_000.zun", TFileMode::Create);
    output.WriteBuffer("new", 3);
  }
  EXPECT_EQ(ReadText(dir / "OUT_000.zun"), "new");
  EXPECT_EQ(ReadText(dir / "precious.txt"), "keep me");
}

TEST(Win32FileStream, OpenFailuresNameTheFullPathAndTheSystemsText) {
  TScratchFolder dir;
  // The name is given relative to the current folder, yet the message must hold the full path.
  const std::string missing = MessageOf<EFOpenError>([&] { TFileStream in("NONE.LBX", TFileMode::OpenRead); });
  EXPECT_EQ(missing.rfind("Cannot open file \"" + dir / "NONE.LBX" + "\". ", 0), 0u) << missing;
  // System messages usually end in a line break, which must not reach the message.
  EXPECT_EQ(missing.find('\n'), std::string::npos);
  // A folder already holding the name makes creation fail.
  fs::create_directory(dir / "X_000.zun");
  const std::string blocked = MessageOf<EFCreateError>([&] { TFileStream out("X_000.zun", TFileMode::Create); });
  EXPECT_EQ(blocked.rfind("Cannot create file \"" + dir / "X_000.zun" + "\". ", 0), 0u) << blocked;
}

TEST(Win32FileStream, SeekReadViewAndShortReads) {
  TScratchFolder dir;
  WriteText(dir / "data.bin", "0123456789");
  WriteText(dir / "empty.bin", "");
  TFileStream in(dir / "data.bin", TFileMode::OpenRead);
  EXPECT_EQ(in.Size(), 10);
  in.Seek(6);
  EXPECT_EQ(in.ReadU8(), '6');
  EXPECT_EQ(in.Position(), 7);
  const auto view = in.View();
  EXPECT_EQ(std::string(view.begin(), view.end()), "0123456789");
  EXPECT_EQ(in.Position(), 7) << "viewing leaves the position alone";
  char rest[4];
  // Three bytes remain after position 7, so a request for four must fail as a whole instead of
  // returning a short count.
  EXPECT_EQ(MessageOf<EReadError>([&] { in.ReadBuffer(rest, sizeof rest); }), "Stream read error");
  // The seek itself must not throw; the bad position has to show up at the next read.
  in.Seek(-5);
  EXPECT_EQ(MessageOf<EReadError>([&] { in.ReadU8(); }), "Stream read error");
  TFileStream none(dir / "empty.bin", TFileMode::OpenRead);
  EXPECT_TRUE(none.View().empty());
}

TEST(Win32FileSystem, RenameReplacesTheTargetAndDeleteRemoves) {
  TScratchFolder dir;
  WriteText(dir / "Temp.MID", "new song");
  WriteText(dir / "MUSIC_000.mid", "old song");
  std::string error;
  EXPECT_TRUE(RenameFile("Temp.MID", "MUSIC_000.mid", error)) << error;
  EXPECT_EQ(ReadText(dir / "MUSIC_000.mid"), "new song");
  // The first rename moved Temp.MID away, so the second has no source and must fill in the error.
  EXPECT_FALSE(RenameFile("Temp.MID", "MUSIC_001.mid", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(DeleteFile("MUSIC_000.mid"));
  EXPECT_FALSE(DeleteFile("MUSIC_000.mid"));
  // The file was deleted just above, so even a search that ignores case finds nothing.
  EXPECT_EQ(FindFilesNoCase("", "music_000.MID"), std::vector<std::string>{});
  WriteText(dir / "Temp.MID", "x");
  // The result carries the name as stored on disk, not the spelling searched for.
  EXPECT_EQ(FindFilesNoCase("", "temp.mid"), std::vector<std::string>{"Temp.MID"});
}

TEST(Win32DirSearch, TakesPlainVisibleFilesWhoseLongNameMatches) {
  TScratchFolder dir;
  // The 8.3 alias of "x.lbxx" can end in .LBX, so matching against short names would wrongly
  // accept it; "long name.lbx.txt" has the extension in the middle only.
  for (const char* name : {"a.lbx", "B.LBX", "c.Lbx", "x.lbxx", "long name.lbx.txt", "hidden.lbx", "system.lbx"})
    WriteText(dir / name, "x");
  SetFileAttributesA((dir / "hidden.lbx").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((dir / "system.lbx").c_str(), FILE_ATTRIBUTE_SYSTEM);
  fs::create_directory(dir / "folder.lbx");

  std::set<std::string> found;
  TDirSearch search("*.lbx");
  // insert reports false for a name already present, which catches a file returned twice.
  for (std::string name; search.Next(name);) EXPECT_TRUE(found.insert(name).second) << name << " twice";
  EXPECT_EQ(found, (std::set<std::string>{"a.lbx", "B.LBX", "c.Lbx"}));

  std::set<std::string> inFolder;
  // With a folder in the pattern the results carry that folder too, whereas the search above gives
  // bare names.
  TDirSearch elsewhere(dir / "?.LBX");
  for (std::string name; elsewhere.Next(name);) inFolder.insert(name);
  EXPECT_EQ(inFolder, (std::set<std::string>{dir / "a.lbx", dir / "B.LBX", dir / "c.Lbx"}));
}

TEST(Win32Process, ExitCodesZeroAnd255AreSuccessOthersFailWithTheCode) {
  EXPECT_EQ(FailureOf("child_probe.exe exit 0"), "");
  // The name is also accepted in another case and without its extension.
  EXPECT_EQ(FailureOf("CHILD_PROBE exit 255"), "");
  EXPECT_EQ(FailureOf("child_probe.exe exit 1"), "Error returned from 'child_probe.exe exit 1', error code 1");
  // 254 pins the boundary: 255 is a success by itself, not as part of a range of high codes.
  EXPECT_EQ(FailureOf("child_probe.exe exit 254"), "Error returned from 'child_probe.exe exit 254', error code 254");
}

TEST(Win32Process, ACrashedChildIsAFailureNamingTheException) {
  // An access violation natively; where the processor is emulated, the fault
  // may reach the program as another exception (an illegal instruction).
  const std::string failure = FailureOf("child_probe.exe crash");
  // The three open digits admit 0xC0000005, an access violation, as well as 0xC000001D, an illegal
  // instruction.
  EXPECT_TRUE(std::regex_match(failure, std::regex("Error returned from 'child_probe.exe crash', ended by exception 0xC0000[0-9A-F]{3}")))
      << failure;
}

TEST(Win32Process, TheChildGetsNoConsoleOfItsOwn) {
  // The probe exits with 1 when it has a console, which would come back as a failure message.
  EXPECT_EQ(FailureOf("child_probe.exe console"), "");
}

TEST(Win32Process, TheProgramComesFromOurOwnFolderOrPathNeverTheCurrentFolder) {
  TScratchFolder dir;
  // Code 2 is the system's "file not found"; "Error running" marks a child that never started,
  // "Error returned from" one that ran and failed.
  EXPECT_EQ(FailureOf("no-such-program Temp.xmi"), "Error running 'no-such-program Temp.xmi', error code 2");
  EXPECT_EQ(FailureOf(""), "Error running '', error code 2");
  // A program of another name, present only in the current folder, is not found.
  ASSERT_TRUE(CopyFileA((OwnFolder() + "child_probe.exe").c_str(), (dir / "stray.exe").c_str(), FALSE));
  EXPECT_EQ(FailureOf("stray.exe exit 0"), "Error running 'stray.exe exit 0', error code 2");
  // Named by a path, it runs.
  EXPECT_EQ(FailureOf(dir / "stray.exe exit 7"), "Error returned from '" + dir / "stray.exe exit 7" + "', error code 7");
  // The program beside us wins over a same-named one in the current folder.
  ASSERT_TRUE(CopyFileA((OwnFolder() + "child_probe.exe").c_str(), (dir / "child_probe.exe").c_str(), FALSE));
  EXPECT_EQ(FailureOf("child_probe.exe exit 0"), "");
}

TEST(Win32Canvas, LabelIsDarkInkOnOpaqueWhiteInsideItsBoxOnly) {
  TBitmap sheet;
  sheet.SetSize(80, 30);
  // A green background differs from both ink and label white, so untouched pixels can be told from
  // drawn ones.
  sheet.Fill(MakeColor(0, 128, 0));
  sheet.Canvas.Font.Name = "Arial Narrow";
  sheet.Canvas.Font.Size = 8;
  sheet.Canvas.TextOut(10, 5, "0123");

  // The background does not count as dark, since its green of 128 is not below 128.
  auto isDark = [](TColor c) { return RedOf(c) < 128 && GreenOf(c) < 128 && BlueOf(c) < 128 && c != MakeColor(0, 128, 0); };
  // The minima start beyond the 80 x 30 sheet and the maxima below zero, so the first dark pixel
  // sets all four.
  int dark = 0, white = 0, minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      const TColor c = sheet.Pixel(x, y);
      if (c == clWhite) ++white;
      if (!isDark(c)) continue;
      ++dark;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  EXPECT_GT(dark, 20) << "four digits leave ink";
  EXPECT_GT(white, 60) << "the background is opaque white";
  EXPECT_GE(minX, 10);
  // The limit is 42, allowing 8 pixels a digit from the left edge at 10, so a wider substitute
  // font is caught.
  EXPECT_LE(maxX, 10 + 4 * 8) << "8 points narrow: four digits in about 24 pixels";
  EXPECT_GE(minY, 5);
  EXPECT_LE(maxY, 5 + 14) << "a character height of 11 pixels";
  // Column 9 is just left of the text's start at 10, and row 4 in the next check just above its
  // top at 5, so a background box drawn too large shows up.
  EXPECT_EQ(sheet.Pixel(9, 10), MakeColor(0, 128, 0)) << "nothing left of the text";
  EXPECT_EQ(sheet.Pixel(20, 4), MakeColor(0, 128, 0)) << "nothing above the text";
}
