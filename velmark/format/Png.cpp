#include "format/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace {

// What the callbacks share with the encoder. libpng leaves by longjmp on its
// own errors, so a failure of the sink is kept here and raised afterwards.
struct TPngContext {
  TSink* Sink = nullptr;
  std::exception_ptr SinkFailure;
  char LibraryMessage[256] = {};
};

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* context = static_cast<TPngContext*>(png_get_io_ptr(png));
  if (context->SinkFailure) return;  // the rest goes nowhere; the failure is raised once libpng is done
  try {
    context->Sink->Write({data, length});
  } catch (...) {
    context->SinkFailure = std::current_exception();
  }
}

void OnFlush(png_structp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<TPngContext*>(png_get_error_ptr(png));
  std::snprintf(context->LibraryMessage, sizeof context->LibraryMessage, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct TPngLayout {
  unsigned Width, Height;
  int ColorType;
  std::span<const png_color> Palette;
  std::span<const png_byte> Alpha;
  std::size_t RowBytes;
};

// The libpng calls. libpng may leave this frame by longjmp, so nothing here
// owns anything: the row buffer and the library's structures belong to the caller.
bool EncodeRows(png_structp png, png_infop info, TPngContext* context, const TPngLayout* layout,
                const TPngRowSource* rows, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, context, OnWrite, OnFlush);
  // One filter and quick deflating, not libpng's search over all five filters
  // at level 6: that search took most of a sprite sheet's time for a few percent
  // of its size. Indexed rows stay unfiltered, as libpng has them. Level 2 takes
  // no longer than level 1 on the sheets and makes them a fifth smaller.
  if (layout->ColorType != PNG_COLOR_TYPE_PALETTE) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 2);
  png_set_IHDR(png, info, layout->Width, layout->Height, 8, layout->ColorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout->Palette.empty())
    png_set_PLTE(png, info, layout->Palette.data(), static_cast<int>(layout->Palette.size()));
  if (!layout->Alpha.empty())
    png_set_tRNS(png, info, layout->Alpha.data(), static_cast<int>(layout->Alpha.size()), nullptr);
  png_write_info(png, info);
  for (unsigned y = 0; y < layout->Height; ++y) {
    (*rows)(y, std::span<std::uint8_t>(row, layout->RowBytes));
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

// Owns libpng's write structures for one file.
class TPngWriter {
 public:
  explicit TPngWriter(TPngContext& context) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
      png_destroy_write_struct(&png_, &info_);
      throw Exception("Cannot start a PNG file: not enough memory");
    }
  }
  ~TPngWriter() { png_destroy_write_struct(&png_, &info_); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

void WritePng(TSink& sink, const TPngLayout& layout, const TPngRowSource& rows) {
  if (layout.Width == 0 || layout.Height == 0 || layout.Width > PNG_USER_WIDTH_MAX ||
      layout.Height > PNG_USER_HEIGHT_MAX)
    throw Exception("Cannot write a PNG file of " + std::to_string(layout.Width) + " x " +
                    std::to_string(layout.Height) + " pixels");
  TPngContext context;
  context.Sink = &sink;
  TPngWriter writer(context);
  std::vector<png_byte> row(layout.RowBytes, 0);
  const bool done = EncodeRows(writer.Png(), writer.Info(), &context, &layout, &rows, row.data());
  if (context.SinkFailure) std::rethrow_exception(context.SinkFailure);
  if (!done) throw Exception(std::string("Cannot write a PNG file: ") + context.LibraryMessage);
}

}  // namespace

void WriteIndexedPng(TSink& Sink, unsigned Width, unsigned Height, std::span<const TColor> Colors,
                     std::span<const std::uint8_t> Alpha, const TPngRowSource& Rows) {
  if (Colors.empty() || Colors.size() > 256 || Alpha.size() > Colors.size())
    throw Exception("Cannot write a PNG file with " + std::to_string(Colors.size()) + " palette entries and " +
                    std::to_string(Alpha.size()) + " alpha values");
  std::vector<png_color> palette;
  palette.reserve(Colors.size());
  for (const TColor c : Colors)
    palette.push_back({static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)),
                       static_cast<png_byte>(BlueOf(c))});
  WritePng(Sink, {Width, Height, PNG_COLOR_TYPE_PALETTE, palette, Alpha, Width}, Rows);
}

void WriteRgbPng(TSink& Sink, unsigned Width, unsigned Height, const TPngRowSource& Rows) {
  WritePng(Sink, {Width, Height, PNG_COLOR_TYPE_RGB, {}, {}, static_cast<std::size_t>(Width) * 3}, Rows);
}

void WriteRgbaPng(TSink& Sink, unsigned Width, unsigned Height, const TPngRowSource& Rows) {
  WritePng(Sink, {Width, Height, PNG_COLOR_TYPE_RGB_ALPHA, {}, {}, static_cast<std::size_t>(Width) * 4}, Rows);
}

void WriteRgbPng(TSink& Sink, const TBitmap& Bitmap) {
  WriteRgbPng(Sink, static_cast<unsigned>(Bitmap.Width()), static_cast<unsigned>(Bitmap.Height()),
              [&](unsigned y, std::span<std::uint8_t> rgb) {
                for (int x = 0; x < Bitmap.Width(); ++x) {
                  const TColor c = Bitmap.Pixel(x, static_cast<int>(y));
                  rgb[3 * x] = static_cast<std::uint8_t>(RedOf(c));
                  rgb[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
                  rgb[3 * x + 2] = static_cast<std::uint8_t>(BlueOf(c));
                }
              });
}
