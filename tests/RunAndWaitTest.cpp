// Running a child program and judging how it ended.
#include <gtest/gtest.h>

#include "platform/ProcessUtils.h"
#include "platform/Exception.h"
#include "platform/Process.h"

namespace {

// The returned text is the failure's what(), or an empty string when RunAndWait comes back without
// throwing, so the tests below read "" as success.
std::string FailureOf(const std::string& commandLine) {
  try {
    RunAndWait(commandLine);
  } catch (const Exception& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace

TEST(RunAndWait, ExitCodesZeroAnd255AreSuccessOthersFailWithTheCode) {
  EXPECT_EQ(FailureOf("sh -c \"exit 0\""), "");
  EXPECT_EQ(FailureOf("sh -c \"exit 255\""), "");
  EXPECT_EQ(FailureOf("sh -c \"exit 1\""), "Error returned from 'sh -c \"exit 1\"', error code 1");
  EXPECT_EQ(FailureOf("sh -c \"exit 254\""), "Error returned from 'sh -c \"exit 254\"', error code 254");
}

// In sh, $$ is the shell's own process id, so the child kills itself. The rfind at position 0 is a
// prefix check, which lets the message carry more text after the signal number.
TEST(RunAndWait, ChildEndedBySignalIsAFailureNamingTheCommand) {
  const std::string message = FailureOf("sh -c \"kill -9 $$\"");
  EXPECT_EQ(message.rfind("Error returned from 'sh -c \"kill -9 $$\"', ended by signal 9", 0), 0u) << message;
}

TEST(RunAndWait, MissingProgramGivesTheSystemErrorNumber) {
  EXPECT_EQ(FailureOf("no-such-program-here Temp.xmi"),
            "Error running 'no-such-program-here Temp.xmi', error code 2");
  EXPECT_EQ(FailureOf(""), "Error running '', error code 2");
}

TEST(RunAndWait, ProgramNameMatchesWithoutRegardToCaseAndWithOptionalExe) {
  EXPECT_EQ(FailureOf("SH.EXE -c \"exit 0\""), "");
  EXPECT_EQ(FailureOf("Sh -c \"exit 0\""), "");
}

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
  EXPECT_EQ(SplitCommandLine("SEQCONV.exe Temp.xmi"), (std::vector<std::string>{"SEQCONV.exe", "Temp.xmi"}));
  // Quotes may open in the middle of a word: d"e f" becomes the one argument "de f". A bare ""
  // still counts as an empty argument, and \" is a literal quote that opens no group.
  EXPECT_EQ(SplitCommandLine("  a   \"b c\"  d\"e f\" \"\" \\\"q "),
            (std::vector<std::string>{"a", "b c", "de f", "", "\"q"}));
  EXPECT_TRUE(SplitCommandLine("   ").empty());
}
