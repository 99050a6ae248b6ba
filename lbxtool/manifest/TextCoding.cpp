/*
 * Turns bytes into hexadecimal or base64 text and back. The two decoders are strict: a wrong
 * length or a character outside the alphabet, white space included, raises an exception naming the
 * field. Empty input gives empty output in both directions.
 */
#include "manifest/TextCoding.h"

#include <cstring>

#include "platform/Exception.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string ToHex(std::span<const std::uint8_t> Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * Bytes.size());
  for (std::uint8_t b : Bytes) {
    text += Digits[b >> 4];
    text += Digits[b & 15];
  }
  return text;
}

std::vector<std::uint8_t> FromHex(const std::string& Text, const std::string& What) {
  auto digit = [&](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    // Setting bit 0x20 folds capitals onto small letters, so 'F' (0x46) becomes 'f' (0x66) and
    // gives 15.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return static_cast<unsigned>((c | 0x20) - 'a' + 10);
    throw Exception("The manifest's " + What + " is not hexadecimal");
  };
  // Must come before the loop, which reads two characters for each byte.
  if (Text.size() % 2 != 0) throw Exception("The manifest's " + What + " is not hexadecimal");
  TBytes bytes(Text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(digit(Text[2 * i]) * 16 + digit(Text[2 * i + 1]));
  return bytes;
}

std::string ToBase64(std::span<const std::uint8_t> Bytes) {
  std::string text;
  text.reserve((Bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < Bytes.size(); i += 3) {
    const std::size_t left = Bytes.size() - i;
    // Missing bytes count as zero bits: a lone 0xFF gives the group 0xFF0000, whose digits 63 and
    // 48 come out as "/w==".
    const std::uint32_t group = (static_cast<std::uint32_t>(Bytes[i]) << 16) |
                                (left > 1 ? static_cast<std::uint32_t>(Bytes[i + 1]) << 8 : 0) |
                                (left > 2 ? Bytes[i + 2] : 0);
    text += Base64Digits[(group >> 18) & 63];
    text += Base64Digits[(group >> 12) & 63];
    text += left > 1 ? Base64Digits[(group >> 6) & 63] : '=';
    text += left > 2 ? Base64Digits[group & 63] : '=';
  }
  return text;
}

std::vector<std::uint8_t> FromBase64(const std::string& Text, const std::string& What) {
  if (Text.size() % 4 != 0) throw Exception("The manifest's " + What + " is not base64");
  TBytes bytes;
  bytes.reserve(Text.size() / 4 * 3);
  for (std::size_t i = 0; i < Text.size(); i += 4) {
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = Text[i + k];
      unsigned value = 0;
      // Padding is accepted only in the last two places of the last group; any other '=' falls
      // through to the lookup and is refused there.
      if (c == '=' && i + 4 == Text.size() && k >= 2) {
        ++padding;
      } else {
        // strchr also finds the terminating zero, so a '\0' in the text would pass as digit 64
        // without its own test. The padding test refuses a digit after '=', as in "AB=C".
        const char* at = c == '\0' || padding > 0 ? nullptr : std::strchr(Base64Digits, c);
        if (at == nullptr) throw Exception("The manifest's " + What + " is not base64");
        value = static_cast<unsigned>(at - Base64Digits);
      }
      group = (group << 6) | value;
    }
    // The casts keep the low eight bits. Bits left over under the padding are dropped, so "/x=="
    // gives 0xFF just as "/w==" does.
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}
