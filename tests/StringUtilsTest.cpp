/*
 * Runs PadLeft over a table: whole fillers go in front while the text is too short, so "7" with
 * "ab" for 4 becomes "abab7", five characters.
 */
#include <gtest/gtest.h>

#include "format/StringUtils.h"

struct PadCase {
  std::string text, filler;
  int length;
  std::string expected;
};

TEST(PadLeft, PutsWholeFillersInFrontUntilLongEnough) {
  const PadCase cases[] = {
      {"7", "0", 3, "007"},     {"1234", "0", 3, "1234"}, {"7", "ab", 4, "abab7"},
      {"", "0", 2, "00"},       {"12", "0", -1, "12"},    {"5", "", 4, "5"},
  };
  for (const PadCase& c : cases)
    EXPECT_EQ(PadLeft(c.text, c.filler, c.length), c.expected) << c.text << " " << c.filler << " " << c.length;
}
