/*
 * Packs entries into an archive in two steps: LayoutFor works out the offset table and joins the
 * entry data, and MakeLbx writes those fields unchecked, so a caller can alter the layout in
 * between.
 */
#include "LbxWriter.h"

namespace testkit {

LbxLayout LayoutFor(const std::vector<Bytes>& entries) {
  LbxLayout layout;
  layout.count = static_cast<unsigned>(entries.size());
  // Data starts behind the 8-byte header and count + 1 offsets: two entries give 8 + 4 * 3 = 20.
  std::uint32_t position = static_cast<std::uint32_t>(8 + 4 * (entries.size() + 1));
  for (const Bytes& entry : entries) {
    layout.offsets.push_back(position);
    position += static_cast<std::uint32_t>(entry.size());
    PutBytes(layout.body, entry);
  }
  layout.offsets.push_back(position);
  return layout;
}

Bytes MakeLbx(const LbxLayout& layout) {
  Bytes out;
  PutU16LE(out, layout.count);
  PutU32LE(out, layout.signature);
  PutU16LE(out, layout.reserved);
  for (std::uint32_t offset : layout.offsets) PutU32LE(out, offset);
  PutBytes(out, layout.body);
  return out;
}

Bytes MakeLbx(const std::vector<Bytes>& entries) { return MakeLbx(LayoutFor(entries)); }

}  // namespace testkit

namespace testkit {

Bytes WithEntryHeader(const Bytes& data) {
  Bytes entry = FromText("entry header....");  // 16 bytes, never interpreted
  PutBytes(entry, data);
  return entry;
}

}  // namespace testkit
