// The manifest's JSON: written in the current version, read in both.
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "manifest/Manifest.h"
#include "manifest/ManifestFields.h"
#include "manifest/TextCoding.h"
#include "manifest/WholeFile.h"
#include "format/EntryHeader.h"
#include "format/StringUtils.h"
#include "format/Picture.h"
#include "format/PictureEncoder.h"
#include "format/RecordTable.h"
#include "format/Terrain.h"
#include "format/TerrainEncoder.h"
#include "format/Voc.h"
#include "format/VocEncoder.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

const std::string FormatName = "lbxtool manifest";
constexpr int CurrentVersion = 3;

// The largest entry an archive can hold: its offsets are below 2 GiB.
constexpr std::uint64_t LargestEntrySize = 0x7FFFFFFF;

// The parser's reason without its own heading: its messages read
// "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>"
// or "[json.exception.out_of_range.406] <reason>".
std::string Reason(const json::exception& wrong) {
  std::string reason = wrong.what();
  const std::size_t heading = reason.find("] ");
  if (heading != std::string::npos) reason.erase(0, heading + 2);
  const std::size_t column = reason.find("column ");
  const std::size_t colon = column == std::string::npos ? column : reason.find(": ", column);
  if (colon != std::string::npos) reason.erase(0, colon + 2);
  return reason;
}

// "line 12, column 40" of the byte At of the text, both counted from 1.
std::string Position(std::span<const std::uint8_t> text, std::size_t At) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < std::min(At, text.size()); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "line 12, column 40: " and the parser's reason, for text it stopped in.
std::string ParsePosition(std::span<const std::uint8_t> text, const json::parse_error& wrong) {
  // The parser counts the byte it stopped at from 1.
  return Position(text, wrong.byte == 0 ? 0 : wrong.byte - 1) + ": " + Reason(wrong);
}

// The manifest's bytes as the parser reads them, one at a time: each read notes
// how far it has come, so that a key can be placed where the parser met it.
class TReadIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::uint8_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const std::uint8_t*;
  using reference = const std::uint8_t&;

  TReadIterator(const std::uint8_t* At, const std::uint8_t** Read) : at_(At), read_(Read) {}
  reference operator*() const {
    *read_ = at_ + 1;
    return *at_;
  }
  TReadIterator& operator++() {
    ++at_;
    return *this;
  }
  TReadIterator operator++(int) {
    TReadIterator before = *this;
    ++at_;
    return before;
  }
  bool operator==(const TReadIterator& Other) const { return at_ == Other.at_; }

 private:
  const std::uint8_t* at_;
  const std::uint8_t** read_;
};

// A key an object holds twice: JSON leaves open which of the two counts, and a
// field added again by hand would otherwise lose the other without a word.
struct TKeyTwice {
  std::string Key;
  std::size_t End;  // the byte behind the key's closing quote
};

// Where the key that ends before End starts: its opening quote, the first one
// back from its closing quote that no backslash escapes.
std::size_t KeyStart(std::span<const std::uint8_t> text, std::size_t End) {
  std::size_t at = End < 2 ? 0 : End - 2;
  for (; at > 0; --at) {
    if (text[at] != '"') continue;
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) break;
  }
  return at;
}

// The document, refusing a key that an object holds twice.
json ParseDocument(std::span<const std::uint8_t> text) {
  const std::uint8_t* read = text.data();
  std::vector<std::set<std::string, std::less<>>> objects;  // the keys of each object open
  const json::parser_callback_t noteKeys = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      objects.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      objects.pop_back();
    } else if (event == json::parse_event_t::key && !objects.back().insert(parsed.get<std::string>()).second) {
      throw TKeyTwice{parsed.get<std::string>(), static_cast<std::size_t>(read - text.data())};
    }
    return true;
  };
  return json::parse(TReadIterator(text.data(), &read), TReadIterator(text.data() + text.size(), &read), noteKeys);
}

// An entry of the current version: what the plan gives back is left out, and so
// are its tag when it is the archive's Tag and its kind when the tag tells it.
ordered_json EntryJson(const TManifest& manifest, const TManifestEntry& entry, const std::string& tag) {
  ordered_json item = ordered_json::object();
  if (entry.Tag != tag) item["tag"] = entry.Tag;
  if (entry.Kind != EntryKindOfName(EntryBaseName(manifest.Archive, entry.Index) + entry.Tag, manifest.Raw))
    item["kind"] = EntryKindName(entry.Kind);
  if (!entry.Sum.empty()) item["sum"] = entry.Sum;
  for (const auto& [key, value] : entry.Fields.items()) item[key] = value;
  if (entry.Kept) item["bytes"] = ToBase64(*entry.Kept);
  return item;
}

// The tag most of the entries have (the first of those as common): written once.
std::string CommonTag(const std::vector<TManifestEntry>& entries) {
  std::map<std::string, std::size_t> counts;
  std::string common;
  std::size_t most = 0;
  for (const TManifestEntry& entry : entries)
    if (const std::size_t count = ++counts[entry.Tag]; count > most) {
      most = count;
      common = entry.Tag;
    }
  return common;
}

// Version 1 named how the files were made, not the kind.
bool KindOfExport(const std::string& word, TEntryKind& kind) {
  if (word == "copy") kind = TEntryKind::Data;
  else if (word == "xmi") kind = TEntryKind::SongKeptAsXmi;
  else if (word == "midi") kind = TEntryKind::Song;
  else return word != "song" && word != "song-xmi" && EntryKindFromName(word, kind);
  return true;
}

// Whole numbers from 0 to Largest, one per item of the list under Key.
void CheckUnsignedList(TManifestFields& fields, const char* Key, std::uint64_t Largest) {
  const json& list = fields.List(Key);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].is_number_unsigned() || list[i].get<std::uint64_t>() > Largest)
      fields.Refuse(Key, "item " + std::to_string(i) + " is not a whole number from 0 to " + std::to_string(Largest));
}

// Takes the fields the files of an entry of this kind do not show (see Manifest.h)
// from Fields: all of them, each of its form. Gives them back as the manifest keeps
// them in memory, as version 3 writes them: fixed headers in base64 too. Up to
// version 2 fixed headers are hexadecimal, a picture has its frame offsets, a
// terrain entry names its sheet, and a sound's blocks are counted against its files.
json KindFields(TManifestFields& fields, TEntryKind kind, std::size_t fileCount, int version) {
  json out = json::object();
  const auto fixed = [version](TManifestFields& from, json& to, const char* key, std::size_t size) {
    to[key] = ToBase64(version < 3 ? from.Hex(key, size) : from.Base64(key, size));
  };
  const auto runOfBytes = [](TManifestFields& from, json& to, const char* key) { to[key] = ToBase64(from.Base64(key)); };
  constexpr std::uint64_t Byte = 255;
  switch (kind) {
    case TEntryKind::Table:
      fixed(fields, out, "header", RecordTableHeaderSize);
      break;
    case TEntryKind::Song:
    case TEntryKind::SongKeptAsXmi:
      fixed(fields, out, "entryHeader", EntryHeaderSize);
      break;
    case TEntryKind::Picture:
      fixed(fields, out, "header", PictureHeaderSize);
      if (version < 3) CheckUnsignedList(fields, "frameOffsets", std::numeric_limits<std::uint32_t>::max());
      if (fields.Has("paletteInfo") || fields.Has("paletteData")) {
        fixed(fields, out, "paletteInfo", PaletteInfoSize);
        runOfBytes(fields, out, "paletteData");
      }
      break;
    case TEntryKind::Terrain: {
      fixed(fields, out, "prefix", TerrainPrefixSize);
      constexpr std::size_t extraSize = std::tuple_size_v<TTerrainTileExtras>;
      runOfBytes(fields, out, "tiles");
      if (FromBase64(out["tiles"].get<std::string>(), "tiles").size() % extraSize != 0)
        fields.Refuse("tiles", "does not hold " + std::to_string(extraSize) + " bytes for each tile");
      if (version < 3)
        fields.FileName("sheet");
      else
        out["sheetSum"] = fields.Checksum("sheetSum");
      break;
    }
    case TEntryKind::Sound: {
      fixed(fields, out, "entryHeader", EntryHeaderSize);
      fixed(fields, out, "vocHeader", VocHeaderSize);
      runOfBytes(fields, out, "gap");
      runOfBytes(fields, out, "tail");
      const json& blocks = fields.List("blocks");
      if (version < 3 && !VocBlocksMatchFiles(blocks.size(), fileCount))
        fields.Refuse("blocks", std::to_string(blocks.size()) + " blocks for " + std::to_string(fileCount) + " files");
      json& kept = out["blocks"] = json::array();
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        TManifestFields block(blocks[i], fields.Place(), fields.Path() + "blocks[" + std::to_string(i) + "].");
        json item = json::object();
        const std::uint64_t type = block.Unsigned("type", Byte);
        item["type"] = type;
        if (type == 1) item["timeConstant"] = block.Unsigned("timeConstant", Byte);
        if (type == 9) fixed(block, item, "reserved", std::tuple_size_v<decltype(TVocBlockSource::Reserved)>);
        block.RefuseTheRest();
        kept.push_back(std::move(item));
      }
      break;
    }
    case TEntryKind::Empty:
    case TEntryKind::Data:
      break;
  }
  return out;
}

// Version 3: the files the plan gives the entry, from what its fields count.
void PlanFiles(TManifestEntry& entry, const std::string& name, const TManifest& manifest) {
  TPlanPieces pieces;
  const json& kept = entry.Fields;
  if (entry.Kind == TEntryKind::Picture) {
    std::array<std::uint8_t, PictureHeaderSize> header{};
    const std::vector<std::uint8_t> bytes = FromBase64(kept.at("header").get<std::string>(), "header");
    std::copy(bytes.begin(), bytes.end(), header.begin());
    pieces.Frames = PicturePartsOfHeader(header).FrameCount;
  } else if (entry.Kind == TEntryKind::Terrain) {
    const std::size_t extras = FromBase64(kept.at("tiles").get<std::string>(), "tiles").size();
    pieces.Tiles = static_cast<std::int32_t>(extras / std::tuple_size_v<TTerrainTileExtras>);
  } else if (entry.Kind == TEntryKind::Sound) {
    for (const json& block : kept.at("blocks"))
      pieces.SoundBlocks.push_back(VocBlockKindOfType(block.at("type").get<std::uint8_t>()) == TVocBlockKind::Sound);
  }
  TPlanOptions options;
  options.Raw = manifest.Raw;
  options.Images = manifest.Png ? TFileFormat::Png : TFileFormat::Bmp;
  for (const TPlannedFile& file : PlanOfPieces(entry.Kind, name, options, pieces).Files) entry.Files.push_back({file.Name, ""});
  if (entry.Kind == TEntryKind::Terrain) entry.Files.back().Checksum = kept.at("sheetSum").get<std::string>();
}

// Entry Position of a version 3 manifest, whose top-level fields are read (Tag: the
// tag of the entries that give none).
TManifestEntry EntryFromJson3(const json& item, const std::string& where, const TManifest& manifest,
                              const std::string& Tag, std::size_t position) {
  TManifestFields fields(item, where);
  TManifestEntry entry;
  entry.Index = static_cast<std::int32_t>(position);
  entry.Tag = fields.Has("tag") ? fields.Text("tag") : Tag;
  const std::string name = EntryBaseName(manifest.Archive, entry.Index) + entry.Tag;
  if (ExtractFileName(name) != name) fields.Refuse("tag", "\"" + entry.Tag + "\" would name a file in another folder");
  entry.Kind = EntryKindOfName(name, manifest.Raw);
  if (fields.Has("kind")) {
    const std::string kind = fields.Text("kind");
    if (!EntryKindFromName(kind, entry.Kind)) fields.Refuse("kind", "an unknown kind \"" + kind + "\"");
  }
  if (fields.Has("sum")) {
    if (entry.Kind == TEntryKind::Empty) fields.Refuse("sum", "an empty entry has no files to sum");
    entry.Sum = fields.Checksum("sum");
    entry.Fields = KindFields(fields, entry.Kind, 0, 3);
    PlanFiles(entry, name, manifest);
  }
  if (fields.Has("bytes")) entry.Kept = fields.Base64("bytes");
  fields.RefuseTheRest();
  return entry;
}

// Entry Position of the manifest; Files holds the file names of the entries before it.
// Entry Position of the manifest; Files holds the file names of the entries before it.
TManifestEntry EntryFromJson(const json& item, const std::string& where, bool v1, std::size_t position,
                             std::set<std::string, std::less<>>& Files) {
  TManifestFields fields(item, where);
  TManifestEntry entry;
  const std::uint64_t index = fields.Unsigned("index", std::numeric_limits<std::int32_t>::max());
  if (index != position)
    fields.Refuse("index", std::to_string(index) + " where entry " + std::to_string(position) +
                               " belongs: each entry once, in directory order");
  entry.Index = static_cast<std::int32_t>(index);
  if (v1) {
    entry.Tag = fields.Text("kind");
    const std::string word = fields.Text("export");
    if (!KindOfExport(word, entry.Kind)) fields.Refuse("export", "an unknown export \"" + word + "\"");
  } else {
    entry.Tag = fields.Text("tag");
    const std::string kind = fields.Text("kind");
    if (!EntryKindFromName(kind, entry.Kind)) fields.Refuse("kind", "an unknown kind \"" + kind + "\"");
  }
  entry.Size = fields.Unsigned("size", LargestEntrySize);
  entry.Checksum = fields.Checksum("fnv1a64");
  const json& files = fields.List("files");
  for (std::size_t i = 0; i < files.size(); ++i) {
    TManifestFields file(files[i], where, "files[" + std::to_string(i) + "].");
    TManifestFile record{file.FileName("name"), file.Checksum("fnv1a64")};
    file.RefuseTheRest();
    if (!Files.insert(record.Name).second) file.Refuse("name", "\"" + record.Name + "\" is listed twice");
    entry.Files.push_back(std::move(record));
  }
  TManifestFields kindFields(fields.Object("fields"), where, "fields.");
  if (!entry.Files.empty() || !kindFields.Empty()) {
    entry.Fields = KindFields(kindFields, entry.Kind, entry.Files.size(), v1 ? 1 : 2);
    kindFields.RefuseTheRest();
  }
  const char* kept = v1 ? "original" : "bytes";
  if (fields.Has(kept)) entry.Kept = fields.Base64(kept);
  fields.RefuseTheRest();
  return entry;
}

}  // namespace

std::string ManifestFileName(const std::string& ArchiveFileName) { return ArchiveFileName + ManifestSuffix; }

std::string ManifestText(const TManifest& Manifest) {
  ordered_json head{{"format", FormatName},       {"version", CurrentVersion}, {"archive", Manifest.Archive}};
  if (Manifest.Source)
    head["source"] = {{"path", Manifest.Source->Path},
                      {"relative", Manifest.Source->Relative},
                      {"size", Manifest.Source->Size},
                      {"sum", Manifest.Source->Checksum}};
  head["raw"] = Manifest.Raw;
  head["png"] = Manifest.Png;
  head["reserved"] = Manifest.Reserved;
  head["gap"] = ToBase64(Manifest.Gap);
  head["tail"] = ToBase64(Manifest.Tail);
  if (!Manifest.Unpackable.empty()) head["unpackable"] = Manifest.Unpackable;
  const std::string tag = CommonTag(Manifest.Entries);
  head["tag"] = tag;
  // Names are the user's bytes: anything not UTF-8 is replaced, never refused.
  constexpr auto replace = ordered_json::error_handler_t::replace;
  std::string text = head.dump(1, ' ', false, replace);
  text.pop_back();  // the closing brace
  text.pop_back();  // the line break before it
  text += ",\n \"entries\": [";
  for (std::size_t i = 0; i < Manifest.Entries.size(); ++i)
    text += (i == 0 ? "\n  " : ",\n  ") + EntryJson(Manifest, Manifest.Entries[i], tag).dump(-1, ' ', false, replace);
  text += "\n ]\n}\n";
  return text;
}

TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name) {
  if (!Document.is_object() || !Document.contains("format") || Document.at("format") != FormatName)
    throw ENotAManifest(Name + " is not an lbxtool manifest");
  TManifestFields top(Document, Name);
  top.Text("format");
  TManifest manifest;
  const std::uint64_t version = top.Unsigned("version", std::numeric_limits<std::uint64_t>::max());
  if (version < 1 || version > CurrentVersion)
    top.Refuse("version", "a manifest of version " + std::to_string(version) + ", which this lbxtool cannot read (it reads 1 to " +
                              std::to_string(CurrentVersion) + ")");
  manifest.Version = static_cast<int>(version);
  const bool v1 = manifest.Version == 1;
  // The archive is written beside the manifest under this name: a bare file name only.
  manifest.Archive = top.FileName("archive");
  if (!v1 && top.Has("source")) {
    TManifestFields source(top.Object("source"), Name, "source.");
    manifest.Source = TManifestSource{source.Text("path"), source.Text("relative"),
                                      source.Unsigned("size", std::numeric_limits<std::uint64_t>::max()),
                                      source.Checksum(manifest.Version >= 3 ? "sum" : "fnv1a64")};
    source.RefuseTheRest();
  }
  manifest.Raw = top.Flag("raw");
  manifest.Png = top.Flag("png");
  manifest.Reserved = static_cast<std::uint16_t>(top.Unsigned("reserved", std::numeric_limits<std::uint16_t>::max()));
  manifest.Gap = top.Base64("gap");
  manifest.Tail = top.Base64("tail");
  if (top.Has("unpackable")) manifest.Unpackable = top.Text("unpackable");
  const std::string tag = manifest.Version >= 3 ? top.Text("tag") : std::string();
  std::set<std::string, std::less<>> files;
  for (const json& item : top.List("entries")) {
    const std::size_t position = manifest.Entries.size();
    const std::string where = Name + ", entry " + std::to_string(position);
    manifest.Entries.push_back(manifest.Version >= 3 ? EntryFromJson3(item, where, manifest, tag, position)
                                                     : EntryFromJson(item, where, v1, position, files));
  }
  top.RefuseTheRest();
  return manifest;
}

TManifest ParseManifest(std::span<const std::uint8_t> Text, const std::string& Name) {
  json document;
  try {
    document = ParseDocument(Text);
  } catch (const json::parse_error& wrong) {
    throw EManifestError(Name + ", " + ParsePosition(Text, wrong));
  } catch (const TKeyTwice& twice) {
    constexpr auto replace = json::error_handler_t::replace;
    throw EManifestError(Name + ", " + Position(Text, KeyStart(Text, twice.End)) + ": the key " +
                         json(twice.Key).dump(-1, ' ', false, replace) + " is given twice in one object");
  } catch (const json::exception& wrong) {
    // A number past what a double holds: the parser gives the number, not where it stands.
    throw EManifestError(Name + ": " + Reason(wrong));
  }
  return ManifestFromJson(document, Name);
}

TManifest ReadManifest(const std::string& Path) { return ParseManifest(ReadWholeFile(Path), Path); }
