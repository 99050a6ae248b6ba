// Copies between two open files inside the kernel (copy_file_range), the way
// cp does, so large entries never pass through the program's memory.
#include <unistd.h>

#include <cerrno>

#include "platform/Streams.h"

std::int64_t TFileStream::CopyFrom(TFileStream& Source, std::int64_t Count) {
  if (Count <= 0 || Source.Size() - Source.Position() < Count) return 0;
  const int from = static_cast<int>(Source.handle_), to = static_cast<int>(handle_);
  std::int64_t done = 0;
  while (done < Count) {
    const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(Count - done), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;  // not possible here (another file system, an old kernel): the rest goes the usual way
    done += moved;
  }
  return done;
}
