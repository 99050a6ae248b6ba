// Placeholder until this kind of sample exists.
#include "Samples.h"

void MakeSampleSounds(const std::string&) {}
