// Placeholder until this kind of sample exists.
#include "Samples.h"

void MakeSamplePictures(const std::string&) {}
