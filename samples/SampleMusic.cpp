// Placeholder until this kind of sample exists.
#include "Samples.h"

void MakeSampleMusic(const std::string&) {}
