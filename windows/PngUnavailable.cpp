// The Windows build has no PNG writer: Debian packages no libpng for the
// mingw cross compilers, and velmark.exe writes BMP files only. The PNG
// exports exist for lbxtool, which the Windows build leaves out.
#include "format/Png.h"

#include "platform/Exception.h"

namespace {

[[noreturn]] void Unavailable() { throw Exception("PNG output is not part of the Windows build"); }

}  // namespace

void WriteIndexedPng(TSink&, unsigned, unsigned, std::span<const TColor>, std::span<const std::uint8_t>,
                     const TPngRowSource&) {
  Unavailable();
}
void WriteRgbPng(TSink&, unsigned, unsigned, const TPngRowSource&) { Unavailable(); }
void WriteRgbaPng(TSink&, unsigned, unsigned, const TPngRowSource&) { Unavailable(); }
void WriteRgbPng(TSink&, const TBitmap&) { Unavailable(); }
