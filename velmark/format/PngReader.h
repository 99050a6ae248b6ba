// Reading PNG files back, through libpng: any colour type and bit depth,
// turned into 8-bit red, green, blue and alpha. A pixel of alpha 0 is
// transparent; any other alpha counts as opaque.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Image.h"

// Decodes a PNG file's bytes. Name is the file the messages name. A file libpng
// refuses, or one larger than a 32-bit program could hold, raises Exception.
TImage DecodePng(std::span<const std::uint8_t> Bytes, const std::string& Name);
