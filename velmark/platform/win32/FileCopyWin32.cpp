// Windows has no copy between two open files inside the system: entries are
// copied piece by piece through the program.
#include "platform/Streams.h"

std::int64_t TFileStream::CopyFrom(TFileStream&, std::int64_t) { return 0; }
