// Builds LBX archives, well-formed or deliberately broken.
//
//   offset 0      u16  entry count N
//   offset 2      u32  signature 0x0000FEAD (bytes AD FE 00 00)
//   offset 6      u16  not interpreted
//   offset 8      u32  offset of entry 0 ... entry N-1, then the end offset
//   8 + 4(N + 1)  entry data, back to back
#pragma once

#include "Bytes.h"

namespace testkit {

constexpr std::uint32_t kLbxSignature = 0xFEAD;

// A well-formed archive holding the given entries in order.
Bytes MakeLbx(const std::vector<Bytes>& entries);

// The raw form: any count, signature and offset table (the end offset is the
// table's last element) followed by a body. Offsets are written as given,
// so they may decrease, point past the end or not match the count at all.
struct LbxLayout {
  unsigned count = 0;
  std::uint32_t signature = kLbxSignature;
  unsigned reserved = 0;
  std::vector<std::uint32_t> offsets;  // entry offsets followed by the end offset
  Bytes body;                          // everything behind the table
};
Bytes MakeLbx(const LbxLayout& layout);

// The layout MakeLbx(entries) would write, ready to be bent out of shape.
LbxLayout LayoutFor(const std::vector<Bytes>& entries);

}  // namespace testkit

namespace testkit {

// Music and sound entries carry 16 bytes in front of their data that nothing reads.
Bytes WithEntryHeader(const Bytes& data);

}  // namespace testkit
