// An entry of 1.5 GiB in a sparse archive, copied raw by the 32-bit build: held
// in memory whole it would crowd the 4 GiB address space. Marks at the entry's
// first, middle and last bytes show each piece landed in its place. The archive
// file may run on past 2 GiB behind its last entry (a 32-bit off_t could not
// even open it); an offset past 2 GiB is refused by the archive model, with the
// same message as on 64-bit systems.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "LbxWriter.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

constexpr std::uint64_t kHeader = 16;  // one entry: the directory with two offsets, padded

struct HugeEntryCase {
  const char* label;
  std::uint64_t size;
  std::uint64_t fileSize;  // the archive file's, the entry's end or more
};

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A sparse archive of one entry from offset 16 to 16 + size, the file fileSize bytes long.
void WriteSparseArchive(const std::string& path, std::uint64_t size, std::uint64_t fileSize) {
  testkit::LbxLayout layout;
  layout.count = 1;
  layout.offsets = {static_cast<std::uint32_t>(kHeader), static_cast<std::uint32_t>(kHeader + size)};
  const Bytes header = testkit::MakeLbx(layout);
  ASSERT_EQ(header.size(), kHeader);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), kHeader);
  fs::resize_file(path, fileSize);  // a hole: nothing is written to disk
}

void PrintTo(const HugeEntryCase& c, std::ostream* os) { *os << c.label; }

void PutByte(std::fstream& file, std::uint64_t at, char value) {
  file.seekp(static_cast<std::streamoff>(at));
  file.put(value);
}

char ByteAt(const std::string& path, std::uint64_t at) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(at));
  return static_cast<char>(file.get());
}

class HugeEntry : public ::testing::TestWithParam<HugeEntryCase> {};

TEST_P(HugeEntry, IsCopiedRawPieceByPieceWithEveryByteInPlace) {
  const std::uint64_t size = GetParam().size;
  TempDir dir;
  WriteSparseArchive(dir / "HUGE.LBX", size, GetParam().fileSize);
  {
    std::fstream archive(dir / "HUGE.LBX", std::ios::binary | std::ios::in | std::ios::out);
    PutByte(archive, kHeader, 'F');
    PutByte(archive, kHeader + size / 2, 'M');
    PutByte(archive, kHeader + size - 1, 'L');
    ASSERT_TRUE(archive.good());
  }

  const RunResult run = RunVelmark({"HUGE.LBX", "/raw"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string copy = dir / "HUGE_000.zun";
  ASSERT_EQ(fs::file_size(copy), size);
  EXPECT_EQ(ByteAt(copy, 0), 'F');
  EXPECT_EQ(ByteAt(copy, size / 2), 'M');
  EXPECT_EQ(ByteAt(copy, size - 1), 'L');
  EXPECT_EQ(ByteAt(copy, size / 4), '\0');

  // The copy went through a small buffer: far less than the entry was ever resident.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(static_cast<std::uint64_t>(children.ru_maxrss) * 1024, size / 8);
}

INSTANTIATE_TEST_SUITE_P(M32, HugeEntry,
                         ::testing::Values(HugeEntryCase{"OneAndAHalfGiB", 3 * kGiB / 2, kHeader + 3 * kGiB / 2},
                                           HugeEntryCase{"InAFileOfThreeGiB", 3 * kGiB / 2, 3 * kGiB}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(M32HugeArchive, EndOffsetPast2GiBIsRefusedByTheArchiveModelNotTheFileSystem) {
  TempDir dir;
  WriteSparseArchive(dir / "HUGE.LBX", 3 * kGiB, kHeader + 3 * kGiB);
  const RunResult run = RunVelmark({"HUGE.LBX", "/raw"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("offset " + std::to_string(kHeader + 3 * kGiB) + " beyond the largest offset 2147483647"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"HUGE.LBX"});
}

}  // namespace
