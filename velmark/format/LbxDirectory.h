// The directory of an LBX archive.
//
// LBX archive, little-endian:
//   0        u16  entry count N
//   2        u32  signature 0x0000FEAD (bytes AD FE 00 00)
//   6        u16  not interpreted
//   8        u32  absolute offset of each entry, N of them
//   8 + 4N   u32  end offset, just behind the last entry
//   ...      entry data, reached only through the offsets
// Entry i runs from its offset to the next one (the end offset for the last).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TLbxDirectoryEntry {
  std::int32_t Offset = 0;  // absolute position in the archive
  std::int32_t Size = 0;    // byte length
};

struct TLbxDirectory {
  std::uint16_t Reserved = 0;  // the header's uninterpreted word
  std::vector<TLbxDirectoryEntry> Entries;
};

// The signature at byte 2, and the largest offset an entry may have (offsets
// are signed 32-bit values to the programs that read archives).
constexpr std::uint32_t LbxSignature = 0xFEAD;
constexpr std::uint32_t LbxLargestOffset = 0x7FFFFFFF;

// The most bytes a directory can take: the header and 65536 offsets.
constexpr std::size_t MaxLbxDirectorySize = 8 + 4 * (65535 + 1);

// Reads the directory from the archive's first bytes (at least as many as the
// directory takes; more do no harm). ArchiveName is the path the messages name.
// A wrong signature, an offset beyond the signed 32-bit range or an offset past
// the entry's ending raise ELBXException; too few bytes, "Stream read error".
TLbxDirectory DecodeLbxDirectory(std::span<const std::uint8_t> Head, const std::string& ArchiveName);
