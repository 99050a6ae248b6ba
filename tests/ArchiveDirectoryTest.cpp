// Reading an archive's directory: entry count, signature, offsets, sizes and names.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "TestSupport.h"
#include "archive/LBXClasses.h"

using testkit::Bytes;
using testkit::FromText;
using testkit::LayoutFor;
using testkit::LbxLayout;
using testkit::MakeLbx;
using testsupport::TempDir;

namespace {

// Message text of the exception that ReadDirectory raises, or "" when it succeeds.
template <typename E>
std::string FailureOf(TLBXFile& archive) {
  // Only exceptions of class E, or derived from it, become text. Any other type leaves the helper
  // and fails the calling test, so an expected message also pins the class that carries it.
  try {
    archive.ReadDirectory(false);
  } catch (const E& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace

TEST(ArchiveDirectory, ComputesSizesAndNamesFromTheOffsetTable) {
  TempDir dir;
  const std::string path = dir / "MAIN.LBX";
  // The header takes 8 bytes and the table holds one 4-byte offset per entry plus an end offset.
  // Three entries therefore put the first data byte at 8 + 4 * 4 = 24. The empty entry shares its
  // start, 35, with the third one, which ends at 40.
  testkit::WriteBytes(path, MakeLbx({FromText("first entry"), {}, FromText("third")}));
  TLBXFile archive(path);
  archive.ReadDirectory(false);
  // An ASSERT, because the lines below dereference Items(0) to Items(2) and must not run on a
  // shorter list.
  ASSERT_EQ(archive.Count(), 3);
  EXPECT_EQ(archive.Items(0)->Offset, 8 + 4 * 4);
  EXPECT_EQ(archive.Items(0)->Size, 11);
  EXPECT_EQ(archive.Items(1)->Size, 0);
  EXPECT_EQ(archive.Items(2)->Offset, 8 + 4 * 4 + 11);
  EXPECT_EQ(archive.Items(2)->Size, 5);
  // The archive's own extension is replaced, not extended: MAIN.LBX gives MAIN_000.zun, in the
  // archive's folder.
  EXPECT_EQ(archive.Items(0)->FileName, dir / "MAIN_000.zun");
  EXPECT_EQ(archive.Items(2)->FileName, dir / "MAIN_002.zun");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(archive.Items(i)->LBXFile, &archive);
}

TEST(ArchiveDirectory, EmptyArchiveOfTwelveBytesHasNoEntries) {
  TempDir dir;
  // Even without entries the table keeps its end offset, hence 8 + 4 = 12 bytes.
  testkit::WriteBytes(dir / "EMPTY.LBX", MakeLbx(std::vector<Bytes>{}));
  TLBXFile archive(dir / "EMPTY.LBX");
  archive.ReadDirectory(true);
  EXPECT_EQ(archive.Count(), 0);
}

TEST(ArchiveDirectory, AcceptsAnyReservedWordButOnlyTheExactSignature) {
  TempDir dir;
  LbxLayout layout = LayoutFor({FromText("abc")});
  // The layout is changed after its offsets have been worked out, so the reserved word is the one
  // thing that differs from a regular archive.
  layout.reserved = 0xBEEF;
  testkit::WriteBytes(dir / "OK.LBX", MakeLbx(layout));
  TLBXFile good(dir / "OK.LBX");
  EXPECT_EQ(FailureOf<ELBXException>(good), "");

  // The low 16 bits are the right ones and only the third byte differs, so a comparison of just
  // two bytes would let this archive through.
  layout.signature = 0x1FEAD;  // bytes AD FE 01 00
  testkit::WriteBytes(dir / "BAD.LBX", MakeLbx(layout));
  TLBXFile bad(dir / "BAD.LBX");
  EXPECT_EQ(FailureOf<ELBXException>(bad),
            dir / "BAD.LBX" + " bytes 3-6 were not the expected LBX signature $ADFE0000");
  // A refused signature must leave the list empty, with no entries read from the table behind it.
  EXPECT_EQ(bad.Count(), 0);
}

TEST(ArchiveDirectory, ReportsTheHighestEntryWhoseOffsetPassesItsEnding) {
  TempDir dir;
  LbxLayout layout;
  layout.count = 3;
  // These are the ranges 24 to 100, 100 to 50 and 50 to 200, so entry 1 is the one that starts
  // after its end. The message names it as MAIN_001, without an extension.
  layout.offsets = {24, 100, 50, 200};
  layout.body = Bytes(200, 0);
  testkit::WriteBytes(dir / "MAIN.LBX", MakeLbx(layout));
  TLBXFile inFolder(dir / "MAIN.LBX");
  EXPECT_EQ(FailureOf<ELBXException>(inFolder),
            "'" + dir / "MAIN.LBX" + "' contains '" + dir / "MAIN_001" + "' with an offset 100 past its ending 50");

  layout.offsets = {24, 30, 40, 35};  // the end offset lies before the last entry
  testkit::WriteBytes(dir / "END.LBX", MakeLbx(layout));
  TLBXFile endFirst(dir / "END.LBX");
  EXPECT_EQ(FailureOf<ELBXException>(endFirst),
            "'" + dir / "END.LBX" + "' contains '" + dir / "END_002" + "' with an offset 40 past its ending 35");
}

TEST(ArchiveDirectory, RefusesOffsetsBeyondTheSignedRange) {
  TempDir dir;
  LbxLayout layout;
  layout.count = 1;
  // 0x80000000 is 2147483648, one more than a signed 32-bit offset can hold. The two offsets are
  // in rising order, so the check on order cannot catch them and the range needs a check of its
  // own.
  layout.offsets = {0x80000000u, 0x80000010u};
  testkit::WriteBytes(dir / "HUGE.LBX", MakeLbx(layout));
  TLBXFile archive(dir / "HUGE.LBX");
  EXPECT_EQ(FailureOf<ELBXException>(archive), "'" + dir / "HUGE.LBX" + "' contains '" + dir / "HUGE_000" +
                                                   "' with an offset 2147483648 beyond the largest offset 2147483647");
}

TEST(ArchiveDirectory, ShortTablesFailWithTheStreamReadError) {
  TempDir dir;
  const Bytes full = MakeLbx({FromText("abcdef"), FromText("ghi")});
  // With two entries the header and table take 8 + 3 * 4 = 20 bytes. Lengths 0, 1 and 7 end inside
  // the header, and 19 lacks the last byte of the end offset.
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{19}}) {
    testkit::WriteBytes(dir / "SHORT.LBX", Bytes(full.begin(), full.begin() + length));
    TLBXFile archive(dir / "SHORT.LBX");
    EXPECT_EQ(FailureOf<EReadError>(archive), "Stream read error") << length;
  }
}

TEST(ArchiveDirectory, MissingArchiveGivesTheOpenMessageWithTheFullPath) {
  TempDir dir;
  // The constructor stands outside the helper's try block, so the file has to be opened by
  // ReadDirectory and not on construction; otherwise the exception would end the test here.
  TLBXFile archive(dir / "NOPE.LBX");
  EXPECT_EQ(FailureOf<EFOpenError>(archive),
            "Cannot open file \"" + dir / "NOPE.LBX" + "\". No such file or directory");
}

TEST(ArchiveDirectory, IndexTextHasAtLeastThreeDigits) {
  TempDir dir;
  // All 1001 entries are empty, so the file is header and table alone. Index 1000 is the first to
  // need four digits, which shows that three is a minimum width and not a limit.
  testkit::WriteBytes(dir / "BIG", MakeLbx(std::vector<Bytes>(1001)));
  TLBXFile archive(dir / "BIG");
  archive.ReadDirectory(true);
  ASSERT_EQ(archive.Count(), 1001);
  EXPECT_EQ(archive.Items(62)->FileName, dir / "BIG_062.zun");
  EXPECT_EQ(archive.Items(999)->FileName, dir / "BIG_999.zun");
  EXPECT_EQ(archive.Items(1000)->FileName, dir / "BIG_1000.zun");
}

TEST(ArchiveDirectory, ExtensionIsOnlyTakenFromTheFileNamePart) {
  TempDir dir;
  // The folder name has a dot and the file name has none. Cutting at the last dot of the whole
  // path would lose part of the folder name and the separator after it.
  std::filesystem::create_directory(dir / "v1.2");
  testkit::WriteBytes(dir / "v1.2/DATA", MakeLbx({FromText("x")}));
  TLBXFile archive(dir / "v1.2/DATA");
  archive.ReadDirectory(false);
  EXPECT_EQ(archive.Items(0)->FileName, dir / "v1.2/DATA_000.zun");
}

TEST(ArchiveEntries, DestroyingAnEntryTakesItOutOfItsArchive) {
  TempDir dir;
  testkit::WriteBytes(dir / "A.LBX", MakeLbx({FromText("a"), FromText("b"), FromText("c")}));
  TLBXFile archive(dir / "A.LBX");
  archive.ReadDirectory(false);
  TLBXFileContents* first = archive.Items(0);
  TLBXFileContents* last = archive.Items(2);
  // The entry is deleted directly, not through the archive. Its destruction has to unlink it, or
  // the list would keep a dangling pointer and a count of 3.
  delete archive.Items(1);
  ASSERT_EQ(archive.Count(), 2);
  // The pointers taken before the deletion show that the remaining entries stay the same objects,
  // and that the last one moves down from index 2 to 1.
  EXPECT_EQ(archive.Items(0), first);
  EXPECT_EQ(archive.Items(1), last);

  // The pointers first and last dangle from here on and must not be used again.
  archive.Clear();
  EXPECT_EQ(archive.Count(), 0);
  archive.Clear();  // nothing left to destroy
  archive.ReadDirectory(false);  // reading again starts from an empty list
  EXPECT_EQ(archive.Count(), 3);
}
