// The manifest's JSON: written in the current version, read in both.
#include <exception>

#include "manifest/Manifest.h"
#include "manifest/TextCoding.h"
#include "manifest/WholeFile.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const std::string FormatName = "lbxtool manifest";
constexpr int CurrentVersion = 2;

// A file name the manifest may hold: files are read only from its own folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && ExtractFileName(name) == name && name != "." && name != "..";
}

ordered_json EntryJson(const TManifestEntry& entry) {
  ordered_json files = ordered_json::array();
  for (const TManifestFile& file : entry.Files) files.push_back({{"name", file.Name}, {"fnv1a64", file.Checksum}});
  ordered_json item{{"index", entry.Index}, {"kind", EntryKindName(entry.Kind)}, {"tag", entry.Tag},
                    {"size", entry.Size},   {"fnv1a64", entry.Checksum},         {"files", files},
                    {"fields", entry.Fields}};
  if (entry.Kept) item["bytes"] = ToBase64(*entry.Kept);
  return item;
}

// Version 1 named how the files were made, not the kind.
TEntryKind KindOfExport(const std::string& word, const std::string& name) {
  if (word == "copy") return TEntryKind::Data;
  if (word == "xmi") return TEntryKind::SongKeptAsXmi;
  if (word == "midi") return TEntryKind::Song;
  TEntryKind kind;
  if (word != "song" && word != "song-xmi" && EntryKindFromName(word, kind)) return kind;
  throw Exception(name + ": the manifest names an unknown export \"" + word + "\"");
}

}  // namespace

std::string ManifestFileName(const std::string& ArchiveFileName) { return ArchiveFileName + ManifestSuffix; }

std::string ManifestText(const TManifest& Manifest) {
  ordered_json head{{"format", FormatName},       {"version", CurrentVersion}, {"archive", Manifest.Archive}};
  if (Manifest.Source)
    head["source"] = {{"path", Manifest.Source->Path},
                      {"relative", Manifest.Source->Relative},
                      {"size", Manifest.Source->Size},
                      {"fnv1a64", Manifest.Source->Checksum}};
  head["raw"] = Manifest.Raw;
  head["png"] = Manifest.Png;
  head["reserved"] = Manifest.Reserved;
  head["gap"] = ToBase64(Manifest.Gap);
  head["tail"] = ToBase64(Manifest.Tail);
  if (!Manifest.Unpackable.empty()) head["unpackable"] = Manifest.Unpackable;
  // Names are the user's bytes: anything not UTF-8 is replaced, never refused.
  constexpr auto replace = ordered_json::error_handler_t::replace;
  std::string text = head.dump(1, ' ', false, replace);
  text.pop_back();  // the closing brace
  text.pop_back();  // the line break before it
  text += ",\n \"entries\": [";
  for (std::size_t i = 0; i < Manifest.Entries.size(); ++i)
    text += (i == 0 ? "\n  " : ",\n  ") + EntryJson(Manifest.Entries[i]).dump(-1, ' ', false, replace);
  text += "\n ]\n}\n";
  return text;
}

TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name) {
  try {
    if (!Document.is_object() || Document.value("format", "") != FormatName)
      throw Exception(Name + " is not an lbxtool manifest");
    TManifest manifest;
    manifest.Version = Document.at("version").get<int>();
    if (manifest.Version != 1 && manifest.Version != CurrentVersion)
      throw Exception(Name + " is a manifest of another version (" + Document.at("version").dump() + ")");
    const bool v1 = manifest.Version == 1;
    manifest.Archive = Document.at("archive").get<std::string>();
    // The archive is written beside the manifest under this name: a bare file name only.
    if (!IsPlainName(manifest.Archive))
      throw Exception(Name + " names the archive \"" + manifest.Archive + "\", which is not a plain file name");
    if (Document.contains("source")) {
      const json& source = Document.at("source");
      manifest.Source = TManifestSource{source.at("path").get<std::string>(), source.at("relative").get<std::string>(),
                                        source.at("size").get<std::uint64_t>(), source.at("fnv1a64").get<std::string>()};
    }
    manifest.Raw = Document.at("raw").get<bool>();
    manifest.Png = Document.at("png").get<bool>();
    manifest.Reserved = Document.at("reserved").get<std::uint16_t>();
    manifest.Gap = FromBase64(Document.at("gap").get<std::string>(), "gap");
    manifest.Tail = FromBase64(Document.at("tail").get<std::string>(), "tail");
    manifest.Unpackable = Document.value("unpackable", "");
    for (const json& item : Document.at("entries")) {
      TManifestEntry entry;
      entry.Index = item.at("index").get<std::int32_t>();
      if (entry.Index != static_cast<std::int32_t>(manifest.Entries.size()))
        throw Exception(Name + " lists entry " + std::to_string(entry.Index) + " where entry " +
                        std::to_string(manifest.Entries.size()) + " belongs");
      const std::string what = "entry " + std::to_string(entry.Index) + " of " + Name;
      if (v1) {
        entry.Tag = item.at("kind").get<std::string>();
        entry.Kind = KindOfExport(item.at("export").get<std::string>(), what);
      } else {
        entry.Tag = item.at("tag").get<std::string>();
        const std::string kind = item.at("kind").get<std::string>();
        if (!EntryKindFromName(kind, entry.Kind))
          throw Exception(what + ": the manifest names an unknown kind \"" + kind + "\"");
      }
      entry.Size = item.at("size").get<std::uint64_t>();
      entry.Checksum = item.at("fnv1a64").get<std::string>();
      for (const json& file : item.at("files")) {
        TManifestFile record{file.at("name").get<std::string>(), file.at("fnv1a64").get<std::string>()};
        if (!IsPlainName(record.Name))
          throw Exception(Name + " lists the file \"" + record.Name + "\", which is not a plain file name");
        entry.Files.push_back(std::move(record));
      }
      entry.Fields = item.at("fields");
      if (!entry.Fields.is_object()) throw Exception(what + ": the manifest's fields are not an object");
      const char* kept = v1 ? "original" : "bytes";
      if (item.contains(kept)) entry.Kept = FromBase64(item.at(kept).get<std::string>(), std::string(kept) + " of " + what);
      manifest.Entries.push_back(std::move(entry));
    }
    return manifest;
  } catch (const json::exception& wrong) {
    throw Exception(Name + " is not a manifest that can be read: " + wrong.what());
  }
}

TManifest ParseManifest(std::span<const std::uint8_t> Text, const std::string& Name) {
  const json document = json::parse(Text.begin(), Text.end(), nullptr, false);
  if (document.is_discarded()) throw Exception(Name + " is not a manifest that can be read: it is not JSON");
  return ManifestFromJson(document, Name);
}

TManifest ReadManifest(const std::string& Path) { return ParseManifest(ReadWholeFile(Path), Path); }
