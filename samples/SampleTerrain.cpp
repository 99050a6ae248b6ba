// Placeholder until this kind of sample exists.
#include "Samples.h"

void MakeSampleTerrain(const std::string&) {}
