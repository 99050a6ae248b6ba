/*
 * Turns bytes from archives and the file system into text for HTML and into relative URLs.
 * HtmlFromCodePage437 passes bytes to PutByte, which escapes markup characters and looks the
 * unprintable ones up in the table for PutUtf8 to encode. HtmlFromName first checks the whole name
 * with Utf8Length and falls back to the code page when any part fails. No state is kept between
 * calls.
 */
#include "gallery/GalleryPage.h"

#include <array>

namespace {

// Code page 437: the characters of bytes 1 to 31, 127 and 128 to 255.
constexpr std::array<char32_t, 160> CodePage437 = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6,
    0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2,
    0x25BC, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6,
    0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1,
    0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,
    0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one to three bytes, enough for code points up to 0xFFFF and so for the whole table above.
// 0x00E9 takes the middle branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One byte as HTML text, by code page 437 where it is not plain printable ASCII.
void PutByte(std::string& out, std::uint8_t b) {
  switch (b) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    // NUL has to be caught here, since the table begins with byte 1 and the index below would fall
    // before it.
    case 0: out += "\xE2\x90\x80"; return;  // the symbol for NUL
    default: break;
  }
  // The table joins two ranges: bytes 1 to 31 fill places 0 to 30, and bytes 127 to 255 fill 31 to
  // 159. Byte 130 gives 130 - 127 + 31 = 34, which holds 0x00E9.
  if (b >= 32 && b < 127)
    out += static_cast<char>(b);
  else
    PutUtf8(out, CodePage437[b < 32 ? b - 1 : b - 127 + 31]);
}

// The length of the UTF-8 sequence at the start of Text, or 0 when there is none
// (a control character counts as none: it is shown by code page 437).
std::size_t Utf8Length(std::string_view text) {
  // Reads the first byte unchecked, so the text must not be empty; both callers stop before the
  // end of the name.
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = b(0);
  if (lead < 0x80) return lead >= 32 && lead != 127 ? 1 : 0;
  std::size_t length = 0;
  char32_t c = 0, least = 0;
  // The lead byte sets the length, its share of the code point's bits, and the least value that
  // truly needs that many bytes.
  if ((lead & 0xE0) == 0xC0) length = 2, c = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, c = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, c = lead & 0x07, least = 0x10000;
  else return 0;
  // Must come before the loop, which would otherwise read past a sequence cut off at the end.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // Refuses overlong forms, values beyond Unicode, surrogates and the control characters 0x80 to
  // 0x9F. C0 AF decodes to 0x2F, below the least value 0x80, and so returns 0.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0)) return 0;
  return length;
}

}  // namespace

std::string HtmlFromCodePage437(std::string_view Bytes, bool LineBreaks) {
  std::string out;
  // Leaves a quarter extra for escapes and longer characters, 1250 bytes for 1000; the string
  // still grows if that is too little.
  out.reserve(Bytes.size() + Bytes.size() / 4);
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(Bytes[i]);
    if (LineBreaks && (b == '\n' || b == '\t')) {
      out += static_cast<char>(b);
    } else if (LineBreaks && b == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so the pair gives one line break; the size check covers a CR
      // as the last byte.
      if (i + 1 < Bytes.size() && Bytes[i + 1] == '\n') ++i;
    } else {
      PutByte(out, b);
    }
  }
  return out;
}

std::string HtmlFromName(std::string_view Name) {
  // The choice is made for the whole name: a single bad or control byte sends all of it through
  // the code page, so the two readings never mix. A length of 0 does not advance i, but it clears
  // utf8 and ends the loop.
  bool utf8 = true;
  for (std::size_t i = 0; i < Name.size() && utf8;) {
    const std::size_t length = Utf8Length(Name.substr(i));
    utf8 = length > 0;
    i += length;
  }
  if (!utf8) return HtmlFromCodePage437(Name);
  std::string out;
  for (std::size_t i = 0; i < Name.size();) {
    const std::size_t length = Utf8Length(Name.substr(i));
    // One-byte characters may be markup and need escaping. Longer sequences consist of bytes above
    // 127 and can be copied.
    if (length == 1)
      PutByte(out, static_cast<std::uint8_t>(Name[i]));
    else
      out.append(Name.substr(i, length));
    i += length;
  }
  return out;
}

std::string UrlOfFile(std::string_view FileName) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : FileName) {
    // Works byte by byte without checking for UTF-8, so the link decodes to exactly the bytes of
    // the name: C3 A9 becomes "%C3%A9".
    const auto b = static_cast<std::uint8_t>(ch);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += ch;
    } else {
      out += '%';
      out += Hex[b >> 4];
      out += Hex[b & 15];
    }
  }
  return out;
}
