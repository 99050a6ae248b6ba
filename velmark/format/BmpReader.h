// Reading BMP files back: the 24-bit files velmark writes, 32-bit ones, and
// 8-bit files with a colour table, as image editors save them.
//
// BMP file, little-endian:
//   0   "BM", u32 file size, u32 0, u32 offset of the pixels
//   14  info header: u32 its size (40 or more), i32 width, i32 height (positive:
//       bottom row first; negative: top row first), u16 planes, u16 bits per
//       pixel (8, 24 or 32), u32 compression (0: none), u32 image size,
//       i32, i32 resolution, u32 colours used (8-bit: 0 means 256), u32
//   14 + info size  8-bit files: the colour table, blue, green, red, 0 per colour
//   pixel offset    rows, each padded to a multiple of 4 bytes; pixels blue,
//                   green, red (and a fourth byte in 32-bit files, not read)
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Image.h"

// Decodes a BMP file's bytes. Name is the file the messages name. Anything else
// than the forms above, or pixels missing from the bytes, raises Exception.
TImage DecodeBmp(std::span<const std::uint8_t> Bytes, const std::string& Name);
