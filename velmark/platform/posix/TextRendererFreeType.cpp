// Text on a canvas through FreeType. Fontconfig picks the font file for a face
// name: the face itself or, where it is missing, its nearest substitute. Each
// face is loaded once per name and size and kept until the process ends, so
// thousands of short labels cost little more than their glyphs.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Exception.h"

namespace {

constexpr unsigned ScreenDpi = 96;
// Anti-aliased glyphs with the font's own hinting: at 8 points they read better than
// monochrome ones, whose digits come out misshapen.
constexpr FT_Int32 GlyphLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;

struct TFontFile {
  std::string Path;
  int Index = 0;
};

// The ink of one character, placed relative to the pen on the baseline.
struct TGlyph {
  int Left = 0;     // from the pen to the first ink column
  int Top = 0;      // from the baseline up to the first ink row
  int Width = 0;
  int Rows = 0;
  std::vector<std::uint8_t> Coverage;  // 0 (none) to 255 (full), row by row
  FT_Pos Advance = 0;                  // 26.6 fixed point
};

using TPatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

int Pixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }  // 26.6 rounded up

std::uint8_t CoverageAt(const FT_Bitmap& bitmap, unsigned x, unsigned y) {
  const int pitch = bitmap.pitch;
  const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<std::size_t>(y) * pitch
                                        : bitmap.buffer + static_cast<std::size_t>(bitmap.rows - 1 - y) * -pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
  const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  return static_cast<std::uint8_t>(row[x] * 255 / levels);
}

// One face at one size.
class TFontFace {
 public:
  TFontFace(FT_Library library, const TFontFile& file, const std::string& name, int points) {
    if (FT_New_Face(library, file.Path.c_str(), file.Index, &face_) != 0)
      throw Exception("Cannot load font \"" + file.Path + "\" for \"" + name + "\"");
    if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points) * 64, ScreenDpi, ScreenDpi) != 0) {
      FT_Done_Face(face_);
      throw Exception("Cannot size font \"" + file.Path + "\" to " + std::to_string(points) + " points");
    }
  }
  ~TFontFace() { FT_Done_Face(face_); }
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  int Ascender() const { return Pixels(face_->size->metrics.ascender); }
  int LineHeight() const { return Pixels(face_->size->metrics.ascender - face_->size->metrics.descender); }

  // Characters are 8-bit codes taken as Latin-1; one the face lacks draws its missing-glyph box.
  // Each is rendered once and kept: the terrain sheet's labels repeat the same few characters
  // thousands of times, and hinting a glyph took more time than drawing all the tiles.
  const TGlyph& Render(unsigned char character) const {
    std::optional<TGlyph>& kept = rendered_[character];
    if (!kept) kept = RenderNow(character);
    return *kept;
  }

 private:
  TGlyph RenderNow(unsigned char character) const {
    TGlyph glyph;
    if (FT_Load_Char(face_, character, GlyphLoadFlags) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Width = static_cast<int>(bitmap.width);
    glyph.Rows = static_cast<int>(bitmap.rows);
    glyph.Advance = slot->advance.x;
    glyph.Coverage.reserve(static_cast<std::size_t>(glyph.Width) * glyph.Rows);
    for (unsigned y = 0; y < bitmap.rows; ++y)
      for (unsigned x = 0; x < bitmap.width; ++x) glyph.Coverage.push_back(CoverageAt(bitmap, x, y));
    return glyph;
  }

  FT_Face face_ = nullptr;
  mutable std::array<std::optional<TGlyph>, 256> rendered_;
};

// The process's font engine: the FreeType library, the fontconfig set-up and
// every face loaded so far. Released at exit, fontconfig's caches included.
class TFontEngine {
 public:
  static TFontEngine& Instance() {
    static TFontEngine engine;
    return engine;
  }

  const TFontFace& Face(const TFont& font) {
    auto key = std::make_pair(font.Name, font.Size);
    auto found = faces_.find(key);
    if (found == faces_.end())
      found = faces_.emplace(key, std::make_unique<TFontFace>(library_, Match(font.Name), font.Name, font.Size))
                  .first;
    return *found->second;
  }

 private:
  TFontEngine() {
    if (FT_Init_FreeType(&library_) != 0) throw Exception("Cannot start the font engine");
    config_ = FcInitLoadConfigAndFonts();
    if (config_ == nullptr) {
      FT_Done_FreeType(library_);
      throw Exception("Cannot read the font configuration");
    }
  }
  ~TFontEngine() {
    faces_.clear();
    FT_Done_FreeType(library_);
    FcConfigDestroy(config_);
    FcFini();
  }
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // The font file fontconfig chooses for the face name.
  TFontFile Match(const std::string& name) const {
    TPatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern) throw Exception("Out of memory looking for font \"" + name + "\"");
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    TPatternPtr match(FcFontMatch(config_, pattern.get(), &result), FcPatternDestroy);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch)
      throw Exception("No font found for \"" + name + "\"");
    TFontFile file{reinterpret_cast<const char*>(path), 0};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.Index);
    return file;
  }

  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<TFontFace>> faces_;
};

// Darkens a pixel toward black by the glyph's coverage.
TColor Ink(TColor under, std::uint8_t coverage) {
  auto darken = [coverage](unsigned component) { return (component * (255u - coverage) + 127) / 255; };
  return MakeColor(darken(RedOf(under)), darken(GreenOf(under)), darken(BlueOf(under)));
}

}  // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const TFontFace& face = TFontEngine::Instance().Face(Font);
  std::vector<const TGlyph*> glyphs;
  FT_Pos advance = 0;
  for (unsigned char character : text) {
    glyphs.push_back(&face.Render(character));
    advance += glyphs.back()->Advance;
  }

  // The opaque background: the string's advance by the line height.
  const int boxWidth = Pixels(advance);
  for (int row = 0; row < face.LineHeight(); ++row)
    for (int column = 0; column < boxWidth; ++column) bitmap_.SetPixel(x + column, y + row, clWhite);

  const int baseline = y + face.Ascender();
  FT_Pos pen = static_cast<FT_Pos>(x) * 64;
  for (const TGlyph* drawn : glyphs) {
    const TGlyph& glyph = *drawn;
    const int left = Pixels(pen) + glyph.Left;
    const int top = baseline - glyph.Top;
    for (int row = 0; row < glyph.Rows; ++row)
      for (int column = 0; column < glyph.Width; ++column) {
        const std::uint8_t coverage = glyph.Coverage[static_cast<std::size_t>(row) * glyph.Width + column];
        if (coverage != 0) bitmap_.SetPixel(left + column, top + row, Ink(bitmap_.Pixel(left + column, top + row), coverage));
      }
    pen += glyph.Advance;
  }
}
