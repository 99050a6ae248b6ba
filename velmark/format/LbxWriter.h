// Writing an LBX archive back: the directory in front, then whatever lay
// between the directory and the first entry, the entries end to end, and
// whatever lay past the end offset.
//
// LBX archive, little-endian:
//   0        u16  entry count N
//   2        u32  signature 0x0000FEAD (bytes AD FE 00 00)
//   6        u16  not interpreted (kept as given)
//   8        u32  absolute offset of each entry, N of them
//   8 + 4N   u32  end offset, just behind the last entry
//   12 + 4N  the gap bytes, then the entries, then the tail bytes
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Bytes the directory of N entries takes.
std::uint64_t LbxDirectorySize(std::size_t EntryCount);

// The directory for entries of the given sizes laid end to end behind the
// directory and GapSize more bytes. More than 65535 entries, or an archive
// whose end offset would not fit a signed 32-bit number, raise Exception.
std::vector<std::uint8_t> EncodeLbxDirectory(std::uint16_t Reserved, std::uint64_t GapSize,
                                             std::span<const std::uint64_t> EntrySizes);
