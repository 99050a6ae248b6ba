// Reading one object of a manifest field by field: every value is checked for
// its type and range as it is taken, and a field nobody took is refused, so a
// hand-edited manifest is either read whole or refused with a message that
// names the file, the entry and the field.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Exception.h"

// A manifest that breaks one of its rules.
class EManifestError : public Exception {
 public:
  using Exception::Exception;
};

class TManifestFields {
 public:
  // Object is the value found at Where ("x/SOUND.LBX.json, entry 3"), which must be a JSON object;
  // Path goes before the keys its messages name ("files[0]." gives "files[0].name").
  TManifestFields(const nlohmann::json& Object, std::string Where, std::string Path = "");

  bool Has(const char* Key) const;
  bool Empty() const;
  // Where the object is, and the path before its keys, as given.
  const std::string& Place() const { return where_; }
  const std::string& Path() const { return path_; }
  // The value as it is, for a caller that checks it itself; required.
  const nlohmann::json& Value(const char* Key);
  // A whole number from 0 to Largest: never a float, a negative number or a string.
  std::uint64_t Unsigned(const char* Key, std::uint64_t Largest);
  std::string Text(const char* Key);
  // A file name of the manifest's own folder: no separator, not "." or "..".
  std::string FileName(const char* Key);
  bool Flag(const char* Key);
  // An FNV-1a 64-bit checksum: 16 lower-case hexadecimal digits.
  std::string Checksum(const char* Key);
  // Hexadecimal digits for exactly Size bytes.
  std::vector<std::uint8_t> Hex(const char* Key, std::size_t Size);
  std::vector<std::uint8_t> Base64(const char* Key);
  // Base64 for exactly Size bytes.
  std::vector<std::uint8_t> Base64(const char* Key, std::size_t Size);
  const nlohmann::json& List(const char* Key);
  const nlohmann::json& Object(const char* Key);

  // "x/SOUND.LBX.json, entry 3, field \"size\"".
  std::string Where(const char* Key) const;
  // Raises EManifestError: Where(Key) and what is wrong with its value.
  [[noreturn]] void Refuse(const char* Key, const std::string& Problem) const;
  // Refuses the first field that was not taken.
  void RefuseTheRest() const;

 private:
  const nlohmann::json& object_;
  std::string where_, path_;
  std::set<std::string, std::less<>> taken_;
};
