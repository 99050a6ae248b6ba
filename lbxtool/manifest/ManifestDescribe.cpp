/*
 * Builds the manifest's record of an extraction. Each entry's plan is turned into file names, one
 * sum over those files and the header bytes they do not show, and the archive's own record adds
 * what lies before and behind the entries. WriteArchiveManifest runs the whole path: plan,
 * describe each entry, describe the archive, save. The output files must already be written, since
 * sums not handed in may be read from disk. An entry that cannot be described does not stop the
 * rest: its record falls back to the entry's own bytes, when they are whole and small enough.
 */
#include "manifest/ManifestDescribe.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include "manifest/Checksum.h"
#include "manifest/TextCoding.h"
#include "manifest/WholeFile.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/ByteReader.h"
#include "format/EntryHeader.h"
#include "format/LbxWriter.h"
#include "format/Picture.h"
#include "format/PictureEncoder.h"
#include "format/RecordTable.h"
#include "format/TerrainEncoder.h"
#include "format/VocEncoder.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;
using nlohmann::json;

std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
  return TByteReader(bytes, from).Bytes(count);
}

// The fields the entry's files do not show, by kind, as the manifest keeps them in memory
// (and version 3 writes them): fixed headers in base64 as the runs of bytes.
void DescribeFields(const TLBXFileContents& entry, TManifestEntry& out) {
  // A size that does not match means the archive ends early. A negative Size becomes a huge number
  // in the cast and is refused here too. The caller catches the exception and drops whatever
  // fields were set.
  const std::span<const std::uint8_t> bytes = entry.Bytes();
  if (bytes.size() != static_cast<std::size_t>(entry.Size))
    throw Exception("the entry reaches past the end of the archive");
  json& fields = out.Fields;
  const TEntryKind kind = out.Kind;
  if (kind == TEntryKind::Table) {
    fields["header"] = ToBase64(Slice(bytes, 0, RecordTableHeaderSize));
  } else if (kind == TEntryKind::Song || kind == TEntryKind::SongKeptAsXmi) {
    fields["entryHeader"] = ToBase64(Slice(bytes, 0, EntryHeaderSize));
  } else if (kind == TEntryKind::Picture) {
    const TPicture picture = DecodePicture(entry.BytesOnward());
    const TPictureParts parts = DecodePictureParts(entry.BytesOnward(), picture);
    fields["header"] = ToBase64(parts.Header);
    // The two palette fields go in together or not at all: the reader demands both as soon as it
    // finds one.
    if (parts.HasOwnPalette) {
      fields["paletteInfo"] = ToBase64(parts.PaletteInfo);
      fields["paletteData"] = ToBase64(parts.PaletteData);
    }
  } else if (kind == TEntryKind::Terrain) {
    const TTerrainParts parts = DecodeTerrainParts(bytes);
    fields["prefix"] = ToBase64(parts.Prefix);
    // The tiles' extras are run together without a count. At 20 bytes a tile, three tiles give 60
    // bytes, and the reader divides the length by 20 to get the number of tiles back.
    TBytes extras;
    for (const auto& tile : parts.Extras) extras.insert(extras.end(), tile.begin(), tile.end());
    fields["tiles"] = ToBase64(extras);
    // Relies on the caller having put the sheet last in Files with its checksum already set.
    fields["sheetSum"] = out.Files.back().Checksum;
  } else if (kind == TEntryKind::Sound) {
    const TVocEntryLayout sound = DecodeVocEntry(bytes);
    fields["entryHeader"] = ToBase64(sound.Parts.EntryHeader);
    fields["vocHeader"] = ToBase64(sound.Parts.VocHeader);
    fields["gap"] = ToBase64(sound.Parts.Gap);
    // The blocks keep their order, because the reader plans the sound files from the sequence of
    // types. Only types 1 and 9 carry a second field, and the reader refuses one on any other
    // type.
    json blocks = json::array();
    for (const TVocBlock& block : sound.Blocks) {
      json item{{"type", block.Type}};
      if (block.Type == 1) item["timeConstant"] = block.TimeConstant;
      if (block.Type == 9) item["reserved"] = ToBase64(block.Reserved);
      blocks.push_back(item);
    }
    fields["blocks"] = blocks;
    fields["tail"] = ToBase64(sound.Parts.Tail);
  }
}

// The path from the manifest's folder to the archive, "/" between the parts.
std::string RelativePath(const std::string& archive, const std::string& folder) {
  std::error_code error;
  const fs::path from = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), error).lexically_normal();
  const fs::path to = fs::absolute(fs::path(archive), error).lexically_normal();
  const fs::path relative = to.lexically_relative(from);
  return relative.empty() ? to.generic_string() : relative.generic_string();
}

}  // namespace

TManifestEntry DescribeManifestEntry(const TLBXFileContents& Entry, std::int32_t Index, const TOutputPlan& Plan,
                                     const std::string& Folder, bool Failed, const TWrittenFiles* Written) {
  TManifestEntry record;
  record.Index = Index;
  record.Kind = Plan.Kind;
  record.Tag = ExtractFileExt(Entry.FileName);
  // A negative size is recorded as 0.
  record.Size = static_cast<std::uint64_t>(std::max<std::int32_t>(Entry.Size, 0));
  const std::span<const std::uint8_t> bytes = Entry.Bytes();
  // An empty entry gets neither files, sum, fields nor kept bytes.
  if (Plan.Kind == TEntryKind::Empty) return record;
  // A converted song keeps its bytes even when all its files are described, since the MIDI file
  // does not give them back.
  bool keep = Failed || Plan.Kind == TEntryKind::Song;
  if (!Failed) {
    try {
      if (!Plan.Error.empty()) throw Exception(Plan.Error);
      std::vector<std::uint64_t> sums;
      sums.reserve(Plan.Files.size());
      for (const TPlannedFile& file : Plan.Files) {
        // Taken as the file was written; a file of the entry's bytes unchanged has
        // their sum; only what another process wrote is read.
        const std::string path = Folder + file.Name;
        std::optional<std::uint64_t> sum = Written ? Written->SumOf(path) : std::nullopt;
        if (!sum) sum = file.Format == TFileFormat::Bytes ? Sum64(bytes) : FileSum64(path);
        sums.push_back(*sum);
        record.Files.push_back({file.Name, ""});
      }
      // A terrain sheet is not read back: its own sum only tells pack that it was changed.
      if (Plan.Kind == TEntryKind::Terrain && !sums.empty()) {
        record.Files.back().Checksum = ChecksumText(sums.back());
        sums.pop_back();
      }
      record.Sum = ChecksumText(FilesSum(sums));
      // Comes after the sheet's checksum is stored, which the terrain fields copy.
      DescribeFields(Entry, record);
    } catch (const std::exception&) {
      // Files missing, or fields that cannot be told: the files do not give the entry back.
      record.Files.clear();
      record.Sum.clear();
      record.Fields = json::object();
      keep = true;
    }
  }
  // The size test keeps out an entry cut off by the end of the archive. The limit is inclusive:
  // 1048576 bytes are kept, one more is not, and the record then has no bytes.
  if (keep && bytes.size() == record.Size && record.Size <= KeptBytesLimit) record.Kept.emplace(bytes.begin(), bytes.end());
  return record;
}

TManifest DescribeArchive(const TLBXFile& Archive, const TPlanOptions& Options, std::vector<TManifestEntry> Entries,
                          const std::string& Folder) {
  TManifest manifest;
  manifest.Archive = ExtractFileName(Archive.FileName);
  manifest.Raw = Options.Raw;
  manifest.Png = Options.Images == TFileFormat::Png;
  manifest.Reserved = Archive.Reserved();
  const std::span<const std::uint8_t> file = Archive.View();
  manifest.Source = TManifestSource{Archive.FileName, RelativePath(Archive.FileName, Folder), file.size(), ChecksumText(Sum64(file))};

  // Entries lie end to end from the first offset to the end offset; what lies
  // between the directory and them, and behind them, is kept as it is.
  const std::uint64_t directoryEnd = LbxDirectorySize(static_cast<std::size_t>(Archive.Count()));
  std::uint64_t start = directoryEnd, end = directoryEnd;
  if (Archive.Count() > 0) {
    start = static_cast<std::uint64_t>(Archive.Items(0)->Offset);
    const TLBXFileContents* last = Archive.Items(Archive.Count() - 1);
    end = static_cast<std::uint64_t>(last->Offset) + static_cast<std::uint64_t>(last->Size);
  } else {
    // Without entries the end offset alone says where the entries would end.
    end = start = U32At(file, 8);
  }
  // Both tests must come before the copies, whose ranges would otherwise run backwards or past the
  // file. An archive that fails either is still described, with the reason in Unpackable and with
  // Gap and Tail empty. A first entry right behind the directory gives an empty gap.
  if (start < directoryEnd) {
    manifest.Unpackable = "its first entry starts at offset " + std::to_string(start) + ", inside the directory";
  } else if (end > file.size()) {
    manifest.Unpackable = "its entries reach past the end of the file";
  } else {
    manifest.Gap.assign(file.begin() + static_cast<std::ptrdiff_t>(directoryEnd),
                        file.begin() + static_cast<std::ptrdiff_t>(start));
    manifest.Tail.assign(file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
  }

  manifest.Entries = std::move(Entries);
  return manifest;
}

void SaveManifest(const TManifest& Manifest, const std::string& Folder) {
  // Folder and name are simply joined, so Folder must be "" or end with a separator.
  SaveTextReplacing(Folder + ManifestFileName(Manifest.Archive), ManifestText(Manifest), "the manifest");
}

// Raw and Png must be those used for extracting, because the plan derives the file names from
// them. No written sums are passed on, so each file not planned as the entry's plain bytes is read
// from disk.
void WriteArchiveManifest(const TLBXFile& Archive, const std::string& Folder, bool Raw, bool Png) {
  TPlanOptions options;
  options.Raw = Raw;
  options.Images = Png ? TFileFormat::Png : TFileFormat::Bmp;
  std::vector<TManifestEntry> entries;
  for (std::int32_t i = 0; i < Archive.Count(); ++i) {
    const TLBXFileContents& entry = *Archive.Items(i);
    entries.push_back(DescribeManifestEntry(entry, i, PlanOutputs(entry, options), Folder, false));
  }
  SaveManifest(DescribeArchive(Archive, options, std::move(entries), Folder), Folder);
}
