// Record tables listed as text by the real program: the exact listing, the
// record size limit and tables that run past the end of the archive.
#include <gtest/gtest.h>

#include "LbxWriter.h"
#include "format/RecordTable.h"
#include "TestSupport.h"

using testkit::Bytes;
using testkit::MakeLbx;
using testsupport::FileExists;
using testsupport::ListFiles;
using testsupport::ReadText;
using testsupport::RunVelmark;
using testsupport::TempDir;

namespace {

Bytes RecordTable(unsigned count, unsigned size, const Bytes& records) {
  Bytes out;
  testkit::PutU16LE(out, count);
  testkit::PutU16LE(out, size);
  testkit::PutBytes(out, records);
  return out;
}

// The listing of a table, made in memory.
std::string ListingOf(const Bytes& table) { return ListRecordTable(table); }

// The listing's lines, each of which ends with CR LF.
std::vector<std::string> Lines(const std::string& listing) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = listing.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(listing.substr(at, end - at));
  return lines;
}

struct ListingCase {
  const char* name;
  Bytes table;
  std::string listing;
};

}  // namespace

TEST(RecordTableListing, MatchesTheTableByteForByte) {
  const ListingCase cases[] = {
      {"no records", RecordTable(0, 12, {}), "File contains 0 records each 12 bytes\r\n"},
      {"records of no bytes", RecordTable(3, 0, {}),
       "File contains 3 records each 0 bytes\r\nRecord 0: : \r\nRecord 1: : \r\nRecord 2: : \r\n"},
      {"one record of one byte", RecordTable(1, 1, {0x41}),
       "File contains 1 records each 1 bytes\r\nRecord 0: 41: A\r\n"},
      {"text up to the first zero byte",
       RecordTable(3, 4, {0x41, 0x42, 0x43, 0x44, 0x48, 0x49, 0x00, 0xFF, 0x00, 0x41, 0x00, 0x42}),
       "File contains 3 records each 4 bytes\r\n"
       "Record 0: 41,42,43,44: ABCD\r\n"
       "Record 1: 48,49,00,FF: HI\r\n"
       "Record 2: 00,41,00,42: \r\n"},
      {"control bytes and high bytes kept raw",
       RecordTable(2, 5, {0x0D, 0x0A, 0x07, 0x80, 0xFF, 0x09, 0xE9, 0x00, 0x0D, 0x0A}),
       "File contains 2 records each 5 bytes\r\n"
       "Record 0: 0D,0A,07,80,FF: \r\n\x07\x80\xFF\r\n"
       "Record 1: 09,E9,00,0D,0A: \t\xE9\r\n"},
  };
  for (const ListingCase& c : cases) EXPECT_EQ(ListingOf(c.table), c.listing) << c.name;
}

TEST(RecordTableListing, VelmarkWritesTheListingBesideTheArchive) {
  const Bytes table = RecordTable(2, 3, {0x41, 0x00, 0x42, 0x43, 0x44, 0x45});
  TempDir dir;
  testkit::WriteBytes(dir / "DATA.LBX", MakeLbx({table}));
  auto run = RunVelmark({"DATA.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"DATA.LBX", "DATA_000.zundata"}));
  EXPECT_EQ(ReadText(dir / "DATA_000.zundata"), ListingOf(table));
}

TEST(RecordTableListing, IndexesHaveAsManyDigitsAsTheRecordCount) {
  struct WidthCase {
    unsigned count;
    std::string first, last;
  };
  const WidthCase cases[] = {{9, "Record 0: 61: a", "Record 8: 69: i"},
                             {10, "Record 00: 61: a", "Record 09: 6A: j"},
                             {150, "Record 000: 61: a", "Record 149: 74: t"},
                             {65535, "Record 00000: 61: a", "Record 65534: 6F: o"}};
  for (const WidthCase& c : cases) {
    // One-byte records of letters: small entries that no other kind rule takes.
    Bytes records;
    for (unsigned i = 0; i < c.count; ++i) records.push_back(static_cast<std::uint8_t>('a' + i % 26));
    const std::vector<std::string> lines = Lines(ListingOf(RecordTable(c.count, 1, records)));

    ASSERT_EQ(lines.size(), c.count + 1) << c.count;
    EXPECT_EQ(lines[1], c.first);
    EXPECT_EQ(lines.back(), c.last);
  }
}

TEST(RecordTableListing, FourBytesOfRecordsOfNoBytesListEveryRecord) {
  // The table with the longest listing for its size (the slow input of the
  // record-table fuzzer): each of its 65535 records gets its line.
  const std::vector<std::string> lines = Lines(ListingOf(RecordTable(65535, 0, {})));
  ASSERT_EQ(lines.size(), 65536u);
  EXPECT_EQ(lines[0], "File contains 65535 records each 0 bytes");
  EXPECT_EQ(lines[1], "Record 00000: : ");
  EXPECT_EQ(lines.back(), "Record 65534: : ");
}

TEST(RecordTableListing, RecordOfTheFullBufferSizeIsListedWhole) {
  // 2000 bytes and no zero byte among them: the character part is all of them.
  const Bytes record(2000, 'x');
  std::string hex;
  for (int i = 0; i < 2000; ++i) hex += i == 0 ? "78" : ",78";
  EXPECT_EQ(ListingOf(RecordTable(1, 2000, record)),
            "File contains 1 records each 2000 bytes\r\nRecord 0: " + hex + ": " + std::string(2000, 'x') + "\r\n");
}

TEST(RecordTableListing, RecordLargerThanTheBufferIsRefusedWithoutAFile) {
  const unsigned counts[] = {0, 1};
  for (unsigned count : counts) {
    TempDir dir;
    testkit::WriteBytes(dir / "DATA.LBX", MakeLbx({RecordTable(count, 2001, Bytes(count * 2001, 'x'))}));
    auto run = RunVelmark({"DATA.LBX"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << count;
    EXPECT_EQ(run.err,
              "Velmark: TLBXFileContents.SaveDataAsText: Buffer isn't big enough - needs to be at least 2001\n");
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"DATA.LBX"}) << count;
  }
}

TEST(RecordTableListing, TableRunningPastTheArchiveEndFailsWithoutAListing) {
  // The directory claims 100 records of 10 bytes; the file ends after five.
  const Bytes plain = testkit::FromText("plain entry");
  testkit::LbxLayout layout = testkit::LayoutFor({plain, RecordTable(100, 10, Bytes(1000, 'Z'))});
  layout.body.resize(plain.size() + 4 + 50);
  TempDir dir;
  testkit::WriteBytes(dir / "DATA.LBX", MakeLbx(layout));

  auto run = RunVelmark({"DATA.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Velmark: Stream read error\n");
  EXPECT_EQ(ListFiles(dir.Path()), (std::vector<std::string>{"DATA.LBX", "DATA_000.zun"}));
}
