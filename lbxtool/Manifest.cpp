/*
 * Builds, saves and reads back the JSON record that lets a folder of extracted files be packed
 * into its archive again. DescribeArchive notes the bytes around the entries, then for each entry
 * plans its files, gathers the fields those files do not show, takes checksums and tries a
 * rebuild; where the rebuild is not exact, the entry's own bytes are stored. ManifestToJson and
 * ManifestFromJson must agree on every key, and ToHex and ToBase64 on the way out are matched by
 * FromHex and FromBase64 on the way in.
 */
#include "Manifest.h"

#include <algorithm>
#include <cstring>

#include "PackEntry.h"
#include "archive/LBXClasses.h"
#include "format/ByteReader.h"
#include "format/LbxWriter.h"
#include "format/Picture.h"
#include "format/RecordTable.h"
#include "format/StringUtils.h"
#include "format/Terrain.h"
#include "format/TerrainEncoder.h"
#include "format/Voc.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

using TBytes = std::vector<std::uint8_t>;
using nlohmann::json;

// ManifestFromJson demands this name and exactly this version, so changing either makes the
// manifests already written unreadable.
const std::string FormatName = "lbxtool manifest";
constexpr int FormatVersion = 1;
constexpr std::size_t EntryHeaderSize = 16;

// A digit's position is its value: ToBase64 indexes this table and FromBase64 searches it.
const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
  return TByteReader(bytes, from).Bytes(count);
}

// How extract turned an entry into files, in the words of the manifest.
std::string ExportOf(TEntryKind kind) {
  // These words are stored in manifests and compared again in DescribeEntry and DescribeArchive,
  // so renaming one means changing those tests too.
  switch (kind) {
    case TEntryKind::Empty: return "empty";
    case TEntryKind::Data: return "copy";
    case TEntryKind::Table: return "table";
    case TEntryKind::Sound: return "sound";
    case TEntryKind::Picture: return "picture";
    case TEntryKind::Terrain: return "terrain";
    case TEntryKind::SongKeptAsXmi: return "xmi";
    case TEntryKind::Song: return "midi";
  }
  return "copy";
}

// The names of the files extract wrote for the entry, in order, and the fields
// its files do not show.
void DescribeEntry(const TLBXFileContents& entry, const TOutputPlan& plan, TManifestEntry& out) {
  // Thrown before any name is added, so an entry that could not be planned ends up without files.
  if (!plan.Error.empty()) throw Exception(plan.Error);
  for (const TPlannedFile& file : plan.Files) out.Files.push_back({file.Name, ""});
  const std::span<const std::uint8_t> bytes = entry.Bytes();
  // A shorter view means the archive ends inside the entry, and fields cut from it would be
  // incomplete.
  if (bytes.size() != static_cast<std::size_t>(entry.Size))
    throw Exception("the entry reaches past the end of the archive");
  json& fields = out.Fields;
  const std::string& kind = out.Export;
  if (kind == "table") {
    fields["header"] = ToHex(Slice(bytes, 0, 4));
  } else if (kind == "xmi" || kind == "midi") {
    fields["entryHeader"] = ToHex(Slice(bytes, 0, EntryHeaderSize));
  } else if (kind == "picture") {
    const TPicture picture = DecodePicture(entry.BytesOnward());
    fields["header"] = ToHex(Slice(bytes, 0, 18));
    fields["frameOffsets"] = picture.FrameOffsets;
    if (picture.HasOwnPalette()) {
      // The first word of the palette info is the offset of the colours, counted from the start of
      // the entry, with three bytes for each: 256 colours take 768 bytes.
      const std::span<const std::uint8_t> info = Slice(entry.BytesOnward(), picture.PaletteInfoOffset, 8);
      fields["paletteInfo"] = ToHex(info);
      fields["paletteData"] = ToBase64(Slice(entry.BytesOnward(), U16At(info, 0), 3 * picture.ColorCount));
    }
  } else if (kind == "terrain") {
    const TTerrainParts parts = DecodeTerrainParts(bytes);
    fields["prefix"] = ToHex(parts.Prefix);
    TBytes extras;
    // The tiles' leftover bytes are joined in record order without separators, so a reader has to
    // split them by their fixed size.
    for (const auto& tile : parts.Extras) extras.insert(extras.end(), tile.begin(), tile.end());
    fields["tiles"] = ToBase64(extras);
    // Relies on the plan naming the sheet behind all the tiles.
    fields["sheet"] = plan.Files.back().Name;
  } else if (kind == "sound") {
    fields["entryHeader"] = ToHex(Slice(bytes, 0, EntryHeaderSize));
    const std::span<const std::uint8_t> voc = bytes.subspan(EntryHeaderSize);
    fields["vocHeader"] = ToHex(Slice(voc, 0, 26));
    // The word at offset 20 of a VOC header says where the first block starts, normally at 26. If
    // it says 30, the four bytes from 26 on are the gap.
    const std::size_t first = U16At(voc, 20);
    fields["gap"] = ToBase64(first > 26 ? Slice(voc, 26, first - 26) : std::span<const std::uint8_t>{});
    // Walked within the entry: a VOC that runs on past it is kept whole instead.
    TVocReader reader(voc);
    json blocks = json::array();
    TVocBlock block;
    // Starting at the first block's offset makes the tail come out right even when the walk finds
    // no block.
    std::size_t end = first;
    while (reader.Next(block)) {
      // The reader's data is cut off where the entry ends, so fewer bytes than the declared length
      // show that the sound goes on outside it.
      if (block.Data.size() < block.Length) throw Exception("the sound runs on past the entry");
      json item{{"type", block.Type}};
      if (block.Type == 1) item["timeConstant"] = block.TimeConstant;
      // The subtraction gives an offset only because the block's data is a view into voc; a reader
      // that handed out copies would break it.
      const std::size_t dataAt = static_cast<std::size_t>(block.Data.data() - voc.data());
      // A type 9 block has four reserved bytes directly in front of its samples, which a WAV file
      // has no place for.
      if (block.Type == 9) item["reserved"] = ToHex(Slice(voc, dataAt - 4, 4));
      blocks.push_back(item);
      end = dataAt + block.Data.size();
    }
    if (!reader.HasSignature()) throw Exception("the sound has no VOC signature");
    // With a smaller offset the header and the blocks would overlap, and header, gap, blocks and
    // tail could not be laid end to end again.
    if (first < 26) throw Exception("the first block lies inside the VOC header");
    fields["blocks"] = blocks;
    // The terminator follows the last block (or the gap when there is none).
    fields["tail"] = ToBase64(voc.subspan(std::min(voc.size(), end + 1)));
  }
}

void SaveText(const std::string& path, const std::string& text) {
  // Written under a scratch name and moved into place: the manifest replaces
  // its name and never writes through a link.
  const std::string scratch = path + ".part";
  // Clears what an interrupted run may have left under the scratch name before the new file is
  // created.
  DeleteFile(scratch);
  {
    // The inner scope closes the file before it is renamed, so the content is complete by then and
    // no open handle hinders the move.
    TFileStream file(scratch, TFileMode::Create);
    file.WriteBuffer(text.data(), text.size());
  }
  std::string error;
  if (!RenameFile(scratch, path, error)) {
    DeleteFile(scratch);
    throw Exception("Cannot write the manifest \"" + path + "\". " + error);
  }
}

}  // namespace

std::string ManifestFileName(const std::string& ArchiveFileName) { return ArchiveFileName + ManifestSuffix; }

namespace {

// The hash before any byte is added, and so the checksum of empty input: cbf29ce484222325.
constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325ull;

// Takes the running hash, so feeding data in pieces gives the same result as feeding it whole. XOR
// before multiplying is what makes this FNV-1a; the product is meant to wrap at 64 bits.
std::uint64_t AddToChecksum(std::uint64_t hash, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Fills the digits from the right and keeps leading zeros, so the text is always 16 long: ab
// becomes fourteen zeros and "ab". Checksums can therefore be compared as strings.
std::string ChecksumText(std::uint64_t hash) {
  static const char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = Digits[hash & 15];
  return text;
}

}  // namespace

std::string Checksum(std::span<const std::uint8_t> Bytes) { return ChecksumText(AddToChecksum(FnvOffsetBasis, Bytes)); }

std::string FileChecksum(const std::string& Path) {
  TFileStream file(Path, TFileMode::OpenRead);
  std::vector<std::uint8_t> piece(256 * 1024);
  std::uint64_t hash = FnvOffsetBasis;
  // A file of 600 KiB is read as 256, 256 and 88 KiB, so memory use does not grow with the file.
  for (std::int64_t left = file.Size(); left > 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
    file.ReadBuffer(piece.data(), count);
    hash = AddToChecksum(hash, {piece.data(), count});
    left -= static_cast<std::int64_t>(count);
  }
  return ChecksumText(hash);
}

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

// Accepts either letter case but no separators. What names the field for the error message. Empty
// text gives no bytes.
std::vector<std::uint8_t> FromHex(const std::string& Text, const std::string& What) {
  auto digit = [&](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    // Setting bit 0x20 turns A to F into a to f, and no character other than those letters lands
    // in that range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return static_cast<unsigned>((c | 0x20) - 'a' + 10);
    throw Exception("The manifest's " + What + " is not hexadecimal");
  };
  // Checked first because the loop below reads digits in pairs, and an odd digit would otherwise
  // be lost unnoticed.
  if (Text.size() % 2 != 0) throw Exception("The manifest's " + What + " is not hexadecimal");
  TBytes bytes(Text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(digit(Text[2 * i]) * 16 + digit(Text[2 * i + 1]));
  return bytes;
}

// Turns three bytes into four digits and pads a short last group. The single byte 41 makes the
// group 410000, whose upper two six-bit parts are both 16, giving "QQ==".
std::string ToBase64(std::span<const std::uint8_t> Bytes) {
  std::string text;
  text.reserve((Bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < Bytes.size(); i += 3) {
    const std::size_t left = Bytes.size() - i;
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

// Reverses ToBase64 and accepts only whole groups of four, without line breaks or spaces. "QQ=="
// gives the group 410000 with a padding of 2, so only its top byte, 41, is kept.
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
      // Padding counts only in the last two places of the last group; anywhere else "=" goes to
      // the search below, which does not find it.
      if (c == '=' && i + 4 == Text.size() && k >= 2) {
        ++padding;
      } else {
        // strchr would match a zero character with the table's terminator and yield 64, so that is
        // ruled out first. Once padding has begun, no digit may follow, which refuses "QQ=A".
        const char* at = c == '\0' || padding > 0 ? nullptr : std::strchr(Base64Digits, c);
        if (at == nullptr) throw Exception("The manifest's " + What + " is not base64");
        value = static_cast<unsigned>(at - Base64Digits);
      }
      // A padding character shifts in six zero bits, so the real digits still reach their proper
      // places.
      group = (group << 6) | value;
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}

nlohmann::json ManifestToJson(const TManifest& Manifest) {
  // Created as an array so that an archive without entries is written with [] rather than null.
  json entries = json::array();
  for (const TManifestEntry& entry : Manifest.Entries) {
    json files = json::array();
    // The JSON library turns a list of pairs that begin with strings into an object, so each file
    // adds one object to the array.
    for (const TManifestFile& file : entry.Files) files.push_back({{"name", file.Name}, {"fnv1a64", file.Checksum}});
    json item{{"index", entry.Index},   {"kind", entry.Kind},   {"export", entry.Export},
              {"size", entry.Size},     {"fnv1a64", entry.Checksum}, {"files", files},
              {"fields", entry.Fields}};
    if (entry.Original) item["original"] = ToBase64(*entry.Original);
    entries.push_back(std::move(item));
  }
  json document{{"format", FormatName},       {"version", FormatVersion},
                {"archive", Manifest.Archive}, {"raw", Manifest.Raw},
                {"png", Manifest.Png},         {"reserved", Manifest.Reserved},
                {"gap", ToBase64(Manifest.Gap)}, {"tail", ToBase64(Manifest.Tail)}};
  if (!Manifest.Unpackable.empty()) document["unpackable"] = Manifest.Unpackable;
  document["entries"] = std::move(entries);
  return document;
}

TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name) {
  try {
    // The type is tested first because value() raises an error on anything but an object, which
    // would replace this plainer message.
    if (!Document.is_object() || Document.value("format", "") != FormatName)
      throw Exception(Name + " is not an lbxtool manifest");
    // Checked before the other keys are read, since another version may lay them out differently.
    if (Document.at("version").get<int>() != FormatVersion)
      throw Exception(Name + " is a manifest of another version (" + Document.at("version").dump() + ")");
    TManifest manifest;
    manifest.Archive = Document.at("archive").get<std::string>();
    // The archive is written beside the manifest under this name: a bare file name only.
    if (manifest.Archive.empty() || ExtractFileName(manifest.Archive) != manifest.Archive ||
        manifest.Archive == "." || manifest.Archive == "..")
      throw Exception(Name + " names the archive \"" + manifest.Archive + "\", which is not a plain file name");
    manifest.Raw = Document.at("raw").get<bool>();
    manifest.Png = Document.at("png").get<bool>();
    manifest.Reserved = Document.at("reserved").get<std::uint16_t>();
    manifest.Gap = FromBase64(Document.at("gap").get<std::string>(), "gap");
    manifest.Tail = FromBase64(Document.at("tail").get<std::string>(), "tail");
    manifest.Unpackable = Document.value("unpackable", "");
    for (const json& item : Document.at("entries")) {
      TManifestEntry entry;
      entry.Index = item.at("index").get<std::int32_t>();
      // The index has to equal the position in the list, so a missing, repeated or reordered entry
      // is refused: a list that begins with index 1 fails at once.
      if (entry.Index != static_cast<std::int32_t>(manifest.Entries.size()))
        throw Exception(Name + " lists entry " + std::to_string(entry.Index) + " where entry " +
                        std::to_string(manifest.Entries.size()) + " belongs");
      entry.Kind = item.at("kind").get<std::string>();
      entry.Export = item.at("export").get<std::string>();
      entry.Size = item.at("size").get<std::uint64_t>();
      entry.Checksum = item.at("fnv1a64").get<std::string>();
      for (const json& file : item.at("files")) {
        TManifestFile record{file.at("name").get<std::string>(), file.at("fnv1a64").get<std::string>()};
        // Files are read only from the manifest's own folder.
        if (record.Name.empty() || ExtractFileName(record.Name) != record.Name || record.Name == "." ||
            record.Name == "..")
          throw Exception(Name + " lists the file \"" + record.Name + "\", which is not a plain file name");
        entry.Files.push_back(std::move(record));
      }
      // Only the presence of this key is checked here; what it must hold depends on the export and
      // matters when the entry is packed.
      entry.Fields = item.at("fields");
      if (item.contains("original"))
        entry.Original = FromBase64(item.at("original").get<std::string>(), "original of entry " + std::to_string(entry.Index));
      manifest.Entries.push_back(std::move(entry));
    }
    return manifest;
  } catch (const json::exception& wrong) {
    throw Exception(Name + " is not a manifest that can be read: " + wrong.what());
  }
}

TManifest DescribeArchive(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png) {
  TManifest manifest;
  manifest.Archive = ExtractFileName(Archive.FileName);
  manifest.Raw = Raw;
  manifest.Png = Png;
  manifest.Reserved = Archive.Reserved();
  const std::span<const std::uint8_t> file = Archive.View();

  // Entries lie end to end from the first offset to the end offset; what lies
  // between the directory and them, and behind them, is kept as it is.
  const std::uint64_t directoryEnd = LbxDirectorySize(static_cast<std::size_t>(Archive.Count()));
  std::uint64_t start = directoryEnd, end = directoryEnd;
  if (Archive.Count() > 0) {
    // The first and last entries stand for the whole run, which holds only while the entries lie
    // in directory order.
    start = static_cast<std::uint64_t>(Archive.Items(0)->Offset);
    const TLBXFileContents* last = Archive.Items(Archive.Count() - 1);
    end = static_cast<std::uint64_t>(last->Offset) + static_cast<std::uint64_t>(last->Size);
  } else {
    // Without entries the end offset alone says where the entries would end.
    end = start = U32At(file, 8);
  }
  // Both tests guard the copies below, whose ranges would otherwise run backwards or past the
  // file. An archive that fails one still gets its entries described, but Gap and Tail stay empty.
  if (start < directoryEnd) {
    manifest.Unpackable = "its first entry starts at offset " + std::to_string(start) + ", inside the directory";
  } else if (end > file.size()) {
    manifest.Unpackable = "its entries reach past the end of the file";
  } else {
    // With a directory of 40 bytes and a first entry at 64, the gap is the 24 bytes from 40 to 63.
    manifest.Gap.assign(file.begin() + static_cast<std::ptrdiff_t>(directoryEnd),
                        file.begin() + static_cast<std::ptrdiff_t>(start));
    manifest.Tail.assign(file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
  }

  for (std::int32_t i = 0; i < Archive.Count(); ++i) {
    const TLBXFileContents& item = *Archive.Items(i);
    TManifestEntry entry;
    entry.Index = i;
    entry.Kind = ExtractFileExt(item.FileName);
    // The options have to be those extract ran with, or the plan would name files that are not in
    // the folder.
    TPlanOptions options;
    options.Raw = Raw;
    options.Images = Png ? TFileFormat::Png : TFileFormat::Bmp;
    const TOutputPlan plan = PlanOutputs(item, options);
    entry.Export = ExportOf(plan.Kind);
    entry.Size = static_cast<std::uint64_t>(item.Size);
    const std::span<const std::uint8_t> bytes = item.Bytes();
    entry.Checksum = Checksum(bytes);
    // Stays false when anything in the try block throws, which is what makes the entry's bytes be
    // kept.
    bool exact = false;
    try {
      DescribeEntry(item, plan, entry);
      for (TManifestFile& output : entry.Files)
        output.Checksum = FileChecksum(OutputFolder + output.Name);
      // Packed once now, the way pack will: where the files do not give the
      // entry's bytes back exactly, the bytes themselves are kept. A copy is
      // exact when it holds the entry's bytes, however large.
      std::vector<std::string> notes;
      if (entry.Export == "copy") {
        // Comparing checksum and size avoids loading a large copy into memory just to compare it.
        exact = entry.Files[0].Checksum == entry.Checksum &&
                TFileStream(OutputFolder + entry.Files[0].Name, TFileMode::OpenRead).Size() == item.Size;
      } else {
        // A converted song is never rebuilt here: the test stops at its export, and its bytes are
        // always kept.
        exact = entry.Export != "midi" &&
                BuildEntryFromFiles(manifest, entry, OutputFolder, notes) ==
                    std::vector<std::uint8_t>(bytes.begin(), bytes.end());
      }
    } catch (const std::exception&) {
      // An entry whose files are missing or cannot be read back: kept whole, no files.
      bool filesThere = true;
      // Checksums are taken only after DescribeEntry succeeds, so a failure there drops the file
      // names as well. If only the rebuild failed, each file has its checksum and the names stay
      // beside the stored bytes.
      for (const TManifestFile& output : entry.Files) filesThere = filesThere && !output.Checksum.empty();
      if (!filesThere) entry.Files.clear();
    }
    if (!exact) entry.Original.emplace(bytes.begin(), bytes.end());
    manifest.Entries.push_back(std::move(entry));
  }
  return manifest;
}

void WriteArchiveManifest(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png) {
  const TManifest manifest = DescribeArchive(Archive, OutputFolder, Raw, Png);
  // The file is named after the archive as recorded in the manifest, and an indent of one space
  // puts values on lines of their own.
  SaveText(OutputFolder + ManifestFileName(manifest.Archive), ManifestToJson(manifest).dump(1) + "\n");
}

TManifest ReadManifest(const std::string& Path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(Path);
  // The last argument turns exceptions off: broken JSON comes back as a discarded value, which the
  // next line reports with the path.
  const json document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (document.is_discarded()) throw Exception(Path + " is not a manifest that can be read: it is not JSON");
  return ManifestFromJson(document, Path);
}
