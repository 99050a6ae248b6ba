/*
 * Takes the values of one JSON object by key and turns each broken rule into an EManifestError
 * that says where it is. The typed readers go through Value, which refuses a missing key and notes
 * the key as taken. RefuseTheRest compares those notes with the object's keys, so it has to be
 * called after the last field is read. The object is held by reference and must outlive its
 * reader.
 */
#include "manifest/ManifestFields.h"

#include "manifest/TextCoding.h"
#include "platform/Paths.h"

namespace {

using nlohmann::json;

// The value as the message shows it: short, whatever the manifest holds.
std::string Shown(const json& value) {
  constexpr std::size_t Longest = 40;
  // Bytes that are not UTF-8 are replaced, since dump would otherwise throw while the message is
  // being made.
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > Longest) text = text.substr(0, Longest) + "...";
  return text;
}

}  // namespace

TManifestFields::TManifestFields(const json& Object, std::string Where, std::string Path)
    : object_(Object), where_(std::move(Where)), path_(std::move(Path)) {
  // The path ends with a dot meant for a following key. Here the object itself is named, so the
  // dot is cut off: "files[0]." is shown as "files[0]".
  if (!object_.is_object()) {
    const std::string what = path_.empty() ? where_ : where_ + ", field \"" + path_.substr(0, path_.size() - 1) + "\"";
    throw EManifestError(what + ": " + Shown(object_) + " is not an object");
  }
}

// Looking does not take: an optional field that is found must still be read, or RefuseTheRest
// reports it as unknown.
bool TManifestFields::Has(const char* Key) const { return object_.contains(Key); }

bool TManifestFields::Empty() const { return object_.empty(); }

std::string TManifestFields::Where(const char* Key) const { return where_ + ", field \"" + path_ + Key + "\""; }

void TManifestFields::Refuse(const char* Key, const std::string& Problem) const {
  throw EManifestError(Where(Key) + ": " + Problem);
}

const json& TManifestFields::Value(const char* Key) {
  const auto found = object_.find(Key);
  if (found == object_.end()) throw EManifestError(where_ + ": the field \"" + path_ + Key + "\" is missing");
  // Noted before the caller checks the value, so a field of the wrong type is reported for its
  // type and not as unknown.
  taken_.insert(Key);
  return *found;
}

std::uint64_t TManifestFields::Unsigned(const char* Key, std::uint64_t Largest) {
  // The type is tested first, so the number is read only when it is unsigned. With Largest 255,
  // 255 passes, while 256, -1, 1.0 and "7" are refused.
  const json& value = Value(Key);
  // The parser keeps a whole number without sign or fraction as unsigned; anything else is refused.
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > Largest)
    Refuse(Key, Shown(value) + " is not a whole number from 0 to " + std::to_string(Largest));
  return value.get<std::uint64_t>();
}

std::string TManifestFields::Text(const char* Key) {
  const json& value = Value(Key);
  if (!value.is_string()) Refuse(Key, Shown(value) + " is not a string");
  return value.get<std::string>();
}

std::string TManifestFields::FileName(const char* Key) {
  std::string name = Text(Key);
  // A name that changes when its folder part is removed held a separator. The empty name passes
  // that comparison and needs its own test.
  if (name.empty() || ExtractFileName(name) != name || name == "." || name == "..")
    Refuse(Key, Shown(json(name)) + " is not a plain file name");
  return name;
}

bool TManifestFields::Flag(const char* Key) {
  const json& value = Value(Key);
  if (!value.is_boolean()) Refuse(Key, Shown(value) + " is neither true nor false");
  return value.get<bool>();
}

std::string TManifestFields::Checksum(const char* Key) {
  std::string text = Text(Key);
  constexpr std::size_t Digits = 16;
  // Only the form is checked here, not whether the sum fits any file. Fifteen digits or a capital
  // A are refused.
  bool valid = text.size() == Digits;
  for (char c : text) valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!valid) Refuse(Key, Shown(json(text)) + " is not a checksum of 16 lower-case hexadecimal digits");
  return text;
}

std::vector<std::uint8_t> TManifestFields::Hex(const char* Key, std::size_t Size) {
  const std::string text = Text(Key);
  std::vector<std::uint8_t> bytes;
  try {
    bytes = FromHex(text, Key);
  } catch (const Exception&) {
    // The decoder's own exception is replaced by one that names the place in the manifest.
    Refuse(Key, "not hexadecimal digits");
  }
  if (bytes.size() != Size)
    Refuse(Key, "holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(Size));
  return bytes;
}

std::vector<std::uint8_t> TManifestFields::Base64(const char* Key) {
  const std::string text = Text(Key);
  try {
    return FromBase64(text, Key);
  } catch (const Exception&) {
    // Refuse does not return, so no path leaves this method without a value.
    Refuse(Key, "not base64");
  }
}

std::vector<std::uint8_t> TManifestFields::Base64(const char* Key, std::size_t Size) {
  // Form first, then length: text that is not base64 is reported as such before its bytes are
  // counted.
  std::vector<std::uint8_t> bytes = Base64(Key);
  if (bytes.size() != Size)
    Refuse(Key, "holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(Size));
  return bytes;
}

// Only the list itself is checked; its items are left to the caller. The reference points into the
// document and copies nothing.
const json& TManifestFields::List(const char* Key) {
  const json& value = Value(Key);
  if (!value.is_array()) Refuse(Key, Shown(value) + " is not a list");
  return value;
}

const json& TManifestFields::Object(const char* Key) {
  const json& value = Value(Key);
  if (!value.is_object()) Refuse(Key, Shown(value) + " is not an object");
  return value;
}

void TManifestFields::RefuseTheRest() const {
  // Stops at the first key left over. Nested objects need a reader of their own, since only this
  // object's keys are compared.
  for (const auto& [key, value] : object_.items())
    if (!taken_.contains(key)) throw EManifestError(where_ + ": unknown field \"" + path_ + key + "\"");
}
