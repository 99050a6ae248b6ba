// lbxtool list: what each entry of the archives holds and the files it becomes.
#include "cli/Commands.h"
#include "list/List.h"

namespace {

const std::string ListUsage =
    "usage: lbxtool list ARCHIVE... [--json] [--raw] [--png] [--gif] [--sheet] [--audio]\n"
    "\n"
    "Shows every entry of each archive: its index, offset, size and kind, the files\n"
    "velmark writes of it (names without a folder), and what it holds: a picture's\n"
    "size, frames and own palette, a table's records, a sound's blocks and rates.\n"
    "\n"
    "  --json   one JSON document with the same facts (fields described in the README)\n"
    "  --raw    every entry as unrecognised data, as velmark /raw and extract --raw see it\n"
    "  --png, --gif, --sheet, --audio\n"
    "           the files extract writes with these options\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 listed, 1 an archive could not be read, 2 usage error.\n";

}  // namespace

// Builds a TListPlan and leaves the reading and printing to ListArchives. Options such as -o and
// -j are refused as unknown, because their readers are not called here.
int RunList(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, ListUsage)) return ExitSuccess;
  TListPlan plan;
  TArgReader reader(Args);
  while (reader.NextOption()) {
    // Other options go to the OutputOption reader that extract uses too, so both commands fill the
    // same plan fields from the same flags.
    if (reader.Flag("--json"))
      plan.Json = true;
    else if (!reader.OutputOption(plan.Outputs))
      reader.Unknown();
  }
  plan.Archives = reader.Operands();
  // Checked after parsing, so an unknown option is reported ahead of a missing archive.
  if (plan.Archives.empty()) throw EUsageError("no archive named");
  // A false result becomes exit status 1; usage errors leave earlier as exceptions, which main
  // turns into 2.
  return ListArchives(plan) ? ExitSuccess : ExitFailure;
}
