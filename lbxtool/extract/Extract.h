// Extracting archives: every entry's files, as velmark writes them, into the
// folders the plan names, entries converted on several threads at once, and a
// manifest beside each archive's files for pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/EntryPlan.h"
#include "views/Views.h"

// A run of extract, decided before anything is written.
struct TExtractPlan {
  std::vector<std::string> Archives;
  std::vector<std::string> Folders;      // each archive's folder ("" or ending with a separator)
  std::vector<std::string> MakeFolders;  // the folders made, when missing, before the first archive
  TPlanOptions Outputs;                  // the files each entry becomes
  TViewOptions Views;                    // how its views are made
  unsigned Jobs = 1;
  bool KeepGoing = false;  // a failed entry or archive is reported and the rest extracted
  std::string Command = "extract";  // the command the messages name ("lbxtool extract: ...")
};

enum class TEntryOutcome {
  NotReached,  // the run stopped before it
  Written,     // every file of its plan written (none, for an empty entry)
  Failed,      // Error says why; files of its plan may be missing
};

struct TEntryResult {
  TOutputPlan Plan;
  TEntryOutcome Outcome = TEntryOutcome::NotReached;
  std::string Error;
};

struct TArchiveResult {
  std::string Error;                  // why the archive could not be read ("" when it was)
  std::vector<TEntryResult> Entries;  // in directory order
};

struct TExtractResult {
  std::vector<TArchiveResult> Archives;  // in the plan's order; those not reached have no entries
  std::size_t Done = 0, Failed = 0, Unread = 0;
  bool Stopped = false;  // a failure ended the run (no KeepGoing)

  bool AllWritten() const { return !Stopped && Failed == 0 && Unread == 0; }
};

// Carries out the plan. Failures of entries and archives are reported on
// standard error as they happen (with a summary at the end when not everything
// was written) and come back in the result; a folder that cannot be made, or
// views that cannot be made (a sound font that does not load), raise Exception
// before anything is written.
TExtractResult Extract(const TExtractPlan& Plan);
