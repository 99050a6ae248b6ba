// Files in the module's memory have no copy call of their own: every copy
// goes through the stream's buffer.
#include "platform/Streams.h"

std::int64_t TFileStream::CopyFrom(TFileStream&, std::int64_t) { return 0; }
