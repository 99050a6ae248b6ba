#include "format/LbxDirectory.h"

#include "format/ByteReader.h"
#include "format/ELBXException.h"
#include "format/StringUtils.h"

namespace {

// Entry Index's offset, or with Index -1 the end offset; the name is made only for a message.
std::int32_t ReadOffset(TByteReader& reader, const std::string& archiveName, std::int32_t index) {
  const std::uint32_t offset = reader.U32();
  if (offset > LbxLargestOffset) {
    const std::string what = index < 0 ? "end of archive" : EntryBaseName(archiveName, index);
    throw ELBXException("'" + archiveName + "' contains '" + what + "' with an offset " + std::to_string(offset) +
                        " beyond the largest offset " + std::to_string(LbxLargestOffset));
  }
  return static_cast<std::int32_t>(offset);
}

}  // namespace

TLbxDirectory DecodeLbxDirectory(std::span<const std::uint8_t> Head, const std::string& ArchiveName) {
  TByteReader reader(Head);
  const std::uint16_t count = reader.U16();
  if (reader.U32() != LbxSignature)
    throw ELBXException(ArchiveName + " bytes 3-6 were not the expected LBX signature $ADFE0000");
  TLbxDirectory directory;
  directory.Reserved = reader.U16();

  directory.Entries.resize(count);
  for (std::int32_t i = 0; i < count; ++i)
    directory.Entries[i].Offset = ReadOffset(reader, ArchiveName, i);
  std::int32_t following = ReadOffset(reader, ArchiveName, -1);

  // Sizes from the last entry to the first: the highest entry that passes its ending is named.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    TLbxDirectoryEntry& entry = directory.Entries[i];
    if (entry.Offset > following)
      throw ELBXException("'" + ArchiveName + "' contains '" + EntryBaseName(ArchiveName, i) + "' with an offset " +
                          std::to_string(entry.Offset) + " past its ending " + std::to_string(following));
    entry.Size = following - entry.Offset;
    following = entry.Offset;
  }
  return directory;
}
