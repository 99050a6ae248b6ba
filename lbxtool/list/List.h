// Listing archives: one line per entry, or one JSON document for scripts, with
// the facts of each entry (EntryFacts.h) and the files extract writes of it.
#pragma once

#include <string>
#include <vector>

#include "archive/EntryPlan.h"

struct TListPlan {
  std::vector<std::string> Archives;
  bool Json = false;
  TPlanOptions Outputs;  // the extract options the listed files follow (Raw: no kind recognised)
};

// Lists the archives on standard output; an archive that cannot be read is
// reported on standard error and the rest listed. False when one was not read.
bool ListArchives(const TListPlan& Plan);
