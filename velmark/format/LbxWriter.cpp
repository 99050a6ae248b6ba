/*
 * Builds an archive's directory by turning entry sizes into running absolute offsets, the first
 * just behind the directory and the gap.
 */
#include "format/LbxWriter.h"

#include <string>

#include "format/LbxDirectory.h"
#include "format/Sink.h"
#include "platform/Exception.h"

namespace {

constexpr std::size_t MaxEntries = 65535;

}  // namespace

std::uint64_t LbxDirectorySize(std::size_t EntryCount) { return 8 + 4 * (static_cast<std::uint64_t>(EntryCount) + 1); }

std::vector<std::uint8_t> EncodeLbxDirectory(std::uint16_t Reserved, std::uint64_t GapSize,
                                             std::span<const std::uint64_t> EntrySizes) {
  if (EntrySizes.size() > MaxEntries)
    throw Exception("An archive holds at most " + std::to_string(MaxEntries) + " entries, not " +
                    std::to_string(EntrySizes.size()));
  TByteWriter writer;
  writer.U16(static_cast<std::uint16_t>(EntrySizes.size()));
  writer.U32(LbxSignature);
  writer.U16(Reserved);
  std::uint64_t offset = LbxDirectorySize(EntrySizes.size()) + GapSize;
  // One pass more than there are entries: the last writes the end offset. With no gap, sizes 10
  // and 5 give 20, 30 and 35.
  for (std::size_t i = 0; i <= EntrySizes.size(); ++i) {
    // Tested before the cast to 32 bits, which would otherwise cut a large offset short unnoticed.
    if (offset > LbxLargestOffset)
      throw Exception("The archive would grow past " + std::to_string(LbxLargestOffset) +
                      " bytes, the largest offset an archive can hold");
    writer.U32(static_cast<std::uint32_t>(offset));
    if (i < EntrySizes.size()) offset += EntrySizes[i];
  }
  return writer.Bytes();
}
