// How the converter finds its input in a folder: an exact name is looked up by
// itself, and the folder is read only for wildcards and when the exact name is
// missing (a single case variant may then stand in for it).
#include <gtest/gtest.h>

#include <filesystem>

#include "SeqconvTesting.h"
#include "dos.h"

namespace {

using namespace testsupport;
using testkit::WriteBytes;

struct Lookup {
  std::vector<std::string> names;  // every name reported, in order
  std::size_t listings = 0;        // whole-folder reads it took
};

Lookup Find(const std::string& pattern) {
  Lookup lookup;
  const std::size_t before = seqconv::folder_listings;
  seqconv::find_record record;
  for (int result = seqconv::find_first(pattern, record); result == 0; result = seqconv::find_next(record))
    lookup.names.push_back(record.folder + record.name);
  lookup.listings = seqconv::folder_listings - before;
  return lookup;
}

class FolderLookup : public testing::Test {
 protected:
  void SetUp() override {
    // A folder as a batch run leaves it: thousands of other files, the scratch
    // file among them, and case variants of other names.
    for (int i = 0; i < 300; ++i) WriteBytes(dir_ / ("OTHER_" + std::to_string(i) + ".bmp"), {});
    for (const char* name : {"Temp.xmi", "TEMP.XMI", "Song.xmi", "Pair.xmi", "PAIR.xmi"}) WriteBytes(dir_ / name, {1});
    WriteBytes(dir_ / ".hidden.xmi", {1});
    std::filesystem::create_directory(dir_ / "Folder.xmi");
  }
  std::string In(const std::string& name) const { return dir_.Path() + "/" + name; }

  TempDir dir_;
};

// The regression: every song of a batch read the whole folder before opening Temp.xmi.
TEST_F(FolderLookup, ExactNameIsFoundWithoutReadingTheFolder) {
  for (const char* name : {"Temp.xmi", "TEMP.XMI", "Song.xmi", "OTHER_299.bmp"}) {
    Lookup lookup = Find(In(name));
    EXPECT_EQ(lookup.names, std::vector<std::string>{In(name)}) << name;
    EXPECT_EQ(lookup.listings, 0u) << name;
  }
}

TEST_F(FolderLookup, FolderIsReadOnlyWhereTheExactNameCannotAnswer) {
  const struct {
    const char* pattern;
    std::vector<std::string> found;
  } cases[] = {
      {"song.xmi", {"Song.xmi"}},             // the only case variant stands in
      {"temp.xmi", {}},                       // two variants, none exact: which is meant cannot be told
      {"pair.XMI", {}},                       // the same
      {"missing.xmi", {}},                    //
      {".hidden.xmi", {}},                    // hidden files are passed over, by name too
      {"Folder.xmi", {}},                     // as are folders
      {"P*.xmi", {"PAIR.xmi", "Pair.xmi"}},   // wildcards: every match, in order without regard to case
      {"t???.XMI", {"TEMP.XMI", "Temp.xmi"}},
  };
  for (const auto& [pattern, found] : cases) {
    Lookup lookup = Find(In(pattern));
    std::vector<std::string> expected;
    for (const std::string& name : found) expected.push_back(In(name));
    EXPECT_EQ(lookup.names, expected) << pattern;
    EXPECT_EQ(lookup.listings, 1u) << pattern;
  }
}

// The current folder is "" to the search: the name alone is looked up there.
TEST_F(FolderLookup, NameWithoutFolderIsLookedUpInTheCurrentFolder) {
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  Lookup exact = Find("Temp.xmi");
  Lookup variant = Find("SONG.XMI");
  std::filesystem::current_path(home);
  EXPECT_EQ(exact.names, std::vector<std::string>{"Temp.xmi"});
  EXPECT_EQ(exact.listings, 0u);
  EXPECT_EQ(variant.names, std::vector<std::string>{"Song.xmi"});
  EXPECT_EQ(variant.listings, 1u);
}

}  // namespace
