// A version 1 manifest is read with the same checks as the current one: each
// value of its type and range, no field it did not have.
#include <gtest/gtest.h>

#include <string>

#include "manifest/Manifest.h"
#include "platform/Exception.h"

namespace {

// One table entry of a version 1 manifest; Entry replaces its fields.
std::string VersionOne(const std::string& entry) {
  // The entry comes in without its braces, so a case can add, change or rename fields of the one
  // entry while the object and list around it stay valid JSON.
  return "{\"format\": \"lbxtool manifest\", \"version\": 1, \"archive\": \"OLD.LBX\", \"raw\": false, "
         "\"png\": false, \"reserved\": 0, \"gap\": \"\", \"tail\": \"\", \"entries\": [{" + entry + "}]}";
}

// The entry that every case starts from. It has to read cleanly as it stands, so that a refusal
// can only come from the one piece a case changes.
const std::string Table =
    "\"index\": 0, \"kind\": \".zundata\", \"export\": \"table\", \"size\": 7, \"fnv1a64\": \"0123456789abcdef\", "
    "\"files\": [{\"name\": \"OLD_000.zundata\", \"fnv1a64\": \"0123456789abcdef\"}], "
    "\"fields\": {\"header\": \"01000300\"}";

// Changes the first match only. If the pattern is not in the text, find gives npos and replace
// throws std::out_of_range, so a case whose pattern no longer fits the table fails instead of
// testing unchanged text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Turns both outcomes into a string, so that a case needs a single comparison: the message of the
// exception, or "(read)" when nothing was thrown.
std::string RefusalOf(const std::string& text) {
  try {
    // The bytes are those of the caller's string, which outlives the call. The name is what the
    // expected messages begin with; no file of that name is opened here.
    ParseManifest({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "OLD.LBX.json");
  } catch (const Exception& refused) {
    return refused.what();
  }
  return "(read)";
}

}  // namespace

// The unchanged entry is read first. Without that check a reader that refused every version 1
// manifest would be harder to tell from one that refuses the bad values.
TEST(ManifestReading, VersionOneValuesAreCheckedAsTheCurrentOnes) {
  EXPECT_EQ(RefusalOf(VersionOne(Table)), "(read)");
  const struct {
    std::string from, to, message;
  } cases[] = {
      {"\"size\": 7", "\"size\": 2E095",
       "OLD.LBX.json, entry 0, field \"size\": 2e+95 is not a whole number from 0 to 2147483647"},
      {"\"size\": 7", "\"size\": -7", "OLD.LBX.json, entry 0, field \"size\": -7 is not a whole number from 0 to 2147483647"},
      {"\"export\": \"table\"", "\"export\": \"engraving\"",
       "OLD.LBX.json, entry 0, field \"export\": an unknown export \"engraving\""},
      {"\"export\": \"table\"", "\"tag\": \".zundata\", \"export\": \"table\"", "OLD.LBX.json, entry 0: unknown field \"tag\""},
      {"\"header\": \"01000300\"", "\"header\": 1000300",
       "OLD.LBX.json, entry 0, field \"fields.header\": 1000300 is not a string"},
  };
  // Messages are compared whole, so the path to the field and the way the value is printed count
  // too: 2E095 comes back as 2e+95.
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(VersionOne(Replaced(Table, c.from, c.to))), c.message);
  // The replacement runs on the finished manifest, not on the entry, because "source" has to land
  // in the outermost object.
  EXPECT_EQ(RefusalOf(Replaced(VersionOne(Table), "\"raw\"", "\"source\": {}, \"raw\"")),
            "OLD.LBX.json: unknown field \"source\"");
}
