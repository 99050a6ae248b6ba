// Placeholder until this kind of sample exists.
#include "Samples.h"

void MakeSampleTables(const std::string&) {}
