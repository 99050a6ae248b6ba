// Text on a canvas through GDI: the font is made with CreateFontA (where the
// face is missing, the system puts its substitute in), the text is drawn in
// black on an opaque white background onto a DIB section holding the canvas
// pixels under it, and the result is copied back. One memory device context,
// one DIB section grown as needed and each font (by name and size) are kept
// until the process ends, so thousands of short labels stay cheap.
#include "platform/Bitmap.h"

#include <windows.h>
#undef TextOut  // the canvas's, not the system's macro

#include <algorithm>
#include <map>
#include <utility>

#include "platform/Exception.h"

namespace {

constexpr int ScreenDpi = 96;

// A DIB pixel (0x00RRGGBB) from a canvas colour (0x00BBGGRR) and back.
DWORD ToDib(TColor color) { return (RedOf(color) << 16) | (GreenOf(color) << 8) | BlueOf(color); }
TColor FromDib(DWORD pixel) { return MakeColor((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

class TGdiEngine {
 public:
  static TGdiEngine& Instance() {
    static TGdiEngine engine;
    return engine;
  }

  HDC Dc() const { return dc_; }

  HFONT Font(const TFont& font) {
    auto key = std::make_pair(font.Name, font.Size);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    // A negative height asks for the character height: 8 points at 96 dpi are 11 pixels.
    const int height = -MulDiv(font.Size, ScreenDpi, 72);
    HFONT made = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             font.Name.c_str());
    if (made == nullptr) throw Exception("Cannot create the font \"" + font.Name + "\"");
    fonts_.emplace(key, made);
    return made;
  }

  // Pixels of a top-down 32-bit DIB section at least width x height, selected into the context.
  DWORD* Surface(int width, int height, int& stride) {
    if (width > width_ || height > height_) {
      const int newWidth = std::max(width, width_), newHeight = std::max(height, height_);
      BITMAPINFO info;
      ZeroMemory(&info, sizeof info);
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = newWidth;
      info.bmiHeader.biHeight = -newHeight;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HBITMAP made = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (made == nullptr || bits == nullptr)
        throw Exception("Cannot create a drawing surface of " + std::to_string(newWidth) + " x " +
                        std::to_string(newHeight) + " pixels");
      SelectObject(dc_, made);
      if (surface_ != nullptr) DeleteObject(surface_);
      surface_ = made;
      bits_ = static_cast<DWORD*>(bits);
      width_ = newWidth;
      height_ = newHeight;
    }
    stride = width_;
    return bits_;
  }

 private:
  TGdiEngine() {
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) throw Exception("Cannot start drawing text: no device context");
    original_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  }
  ~TGdiEngine() {
    SelectObject(dc_, original_);
    for (auto& font : fonts_) DeleteObject(font.second);
    if (surface_ != nullptr) DeleteObject(surface_);
    DeleteDC(dc_);
  }
  TGdiEngine(const TGdiEngine&) = delete;
  TGdiEngine& operator=(const TGdiEngine&) = delete;

  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
  std::map<std::pair<std::string, int>, HFONT> fonts_;
  HBITMAP surface_ = nullptr;
  DWORD* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
  TGdiEngine& engine = TGdiEngine::Instance();
  HDC dc = engine.Dc();
  SelectObject(dc, engine.Font(Font));
  const int length = static_cast<int>(text.size());
  SIZE extent{0, 0};
  TEXTMETRICA metrics;
  if (!GetTextExtentPoint32A(dc, text.c_str(), length, &extent) || !GetTextMetricsA(dc, &metrics))
    throw Exception("Cannot measure the text \"" + text + "\"");

  // The area drawn on: the text's box, widened by the overhang a glyph may have past its advance.
  const int width = extent.cx + metrics.tmMaxCharWidth, height = std::max<int>(extent.cy, metrics.tmHeight);
  if (width <= 0 || height <= 0) return;
  int stride = 0;
  DWORD* pixels = engine.Surface(width, height, stride);
  GdiFlush();
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels[row * stride + column] = ToDib(bitmap_.Pixel(x + column, y + row));

  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  RECT box{0, 0, extent.cx, extent.cy};
  if (!ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, text.c_str(), static_cast<UINT>(length), nullptr))
    throw Exception("Cannot draw the text \"" + text + "\"");
  GdiFlush();

  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      bitmap_.SetPixel(x + column, y + row, FromDib(pixels[row * stride + column] & 0xFFFFFF));
}
