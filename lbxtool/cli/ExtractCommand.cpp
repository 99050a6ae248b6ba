// lbxtool extract: every entry's files, as velmark writes them, into a folder of
// the user's choice, on several threads.
#include "cli/Commands.h"
#include "cli/OutputFolders.h"
#include "extract/Extract.h"

namespace {

const std::string ExtractUsage =
    "usage: lbxtool extract ARCHIVE... [-o DIR [--per-archive]] [--raw] [--png] [-j N] [--keep-going]\n"
    "                      [--gif] [--sheet] [--frame-ms N] [--audio] [--soundfont FILE]\n"
    "\n"
    "Writes every entry of each archive to files of its own, converted as velmark\n"
    "converts them and byte for byte the same.\n"
    "\n"
    "  -o, --output DIR   write into DIR (made when missing); default: next to each archive\n"
    "  --raw              copy every entry unchanged, recognising nothing\n"
    "  --png              pictures as indexed PNG frames, the background transparent;\n"
    "                     terrain tiles and sheet as PNG\n"
    "  -j, --jobs N       convert on N threads (default: every core)\n"
    "  --keep-going       report a failed entry and go on with the rest\n"
    "  --per-archive      with -o: each archive into a folder of its own there, named after it\n" +
    ViewsUsage +
    "  --help, --version\n"
    "\n"
    "Exit status: 0 all written, 1 something failed, 2 usage error.\n";

}  // namespace

// Fills a TExtractPlan from the options, checks the combination and then runs it. Each usage check
// stands before the call to Extract, so a wrong command line ends with exit status 2 before
// extraction starts.
int RunExtract(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, ExtractUsage)) return ExitSuccess;
  TExtractPlan plan;
  // Set before the loop so that -j can replace it.
  plan.Jobs = EveryCore();
  std::string outputFolder;  // "" for next to each archive
  bool perArchive = false;   // a folder for each archive under outputFolder
  TArgReader reader(Args);
  while (reader.NextOption()) {
    // The command's own flags come first, then the shared readers in a chain. A reader returns
    // true once it has taken the option, which ends the chain: for "-j 4", OutputNameOption
    // declines and JobsOption accepts. Unknown is reached only when all of them decline.
    if (reader.Flag("--keep-going"))
      plan.KeepGoing = true;
    else if (reader.Flag("--per-archive"))
      perArchive = true;
    else if (!reader.OutputNameOption(outputFolder, "a folder") && !reader.JobsOption(plan.Jobs) &&
             !reader.OutputOption(plan.Outputs) && !reader.ViewOption(plan.Views))
      reader.Unknown();
  }
  // Operands are complete only after the loop, because NextOption collects them on its way.
  plan.Archives = reader.Operands();
  if (plan.Archives.empty()) throw EUsageError("no archive named");
  CheckViewsAvailable(plan.Outputs);
  // Tested after the loop, so --per-archive may stand before or after -o.
  if (perArchive && outputFolder.empty()) throw EUsageError("--per-archive needs -o");
  plan.Folders = ArchiveFolders(plan.Archives, outputFolder, perArchive);
  plan.MakeFolders = {outputFolder};
  // The parent folder stays first in the list, ahead of the archives' own folders.
  if (perArchive) plan.MakeFolders.insert(plan.MakeFolders.end(), plan.Folders.begin(), plan.Folders.end());
  // With --keep-going, failed entries do not stop the run, so AllWritten is what turns them into
  // exit status 1.
  return Extract(plan).AllWritten() ? ExitSuccess : ExitFailure;
}
