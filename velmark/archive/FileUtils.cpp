/*
 * Moves a given number of bytes between streams, by a file-to-file copy where both are files, then
 * through a buffer for whatever is left.
 */
#include "archive/FileUtils.h"

#include <algorithm>
#include <vector>

void CopyStream(TStream& Source, TStream& Dest, std::int64_t ByteCount) {
  if (ByteCount <= 0) return;
  // Between two files the system copies the bytes itself where it can.
  auto* sourceFile = dynamic_cast<TFileStream*>(&Source);
  auto* destFile = dynamic_cast<TFileStream*>(&Dest);
  if (sourceFile != nullptr && destFile != nullptr) ByteCount -= destFile->CopyFrom(*sourceFile, ByteCount);
  if (ByteCount <= 0) return;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(ByteCount, CopyChunkSize)));
  for (std::int64_t copied = 0; copied < ByteCount;) {
    // The last chunk is cut to the remainder: 600000 bytes go as 262144, 262144 and 75712.
    std::size_t chunk = static_cast<std::size_t>(std::min(ByteCount - copied, CopyChunkSize));
    Source.ReadBuffer(buffer.data(), chunk);
    Dest.WriteBuffer(buffer.data(), chunk);
    copied += static_cast<std::int64_t>(chunk);
  }
}
