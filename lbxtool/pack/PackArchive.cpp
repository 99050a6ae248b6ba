// Packing one archive: the directory in front, then the gap, the entries one
// by one as they are built (only one entry is held at a time), the tail, and
// the directory written last once every entry's size is known.
#include "pack/PackArchive.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <filesystem>
#include <memory>

#include "manifest/Checksum.h"
#include "manifest/Manifest.h"
#include "pack/PackEntry.h"
#include "archive/LBXClasses.h"
#include "format/StringUtils.h"
#include "archive/FileUtils.h"
#include "format/LbxWriter.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

const std::string ScratchSuffix = ".part";
constexpr std::uint64_t LargestArchive = 0x7FFFFFFF;

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

// The target is none of the files pack reads, nor a folder.
void CheckTarget(const std::string& target, const std::string& manifestPath, const TManifest& manifest,
                 const std::string& folder) {
  std::error_code error;
  if (fs::is_directory(target, error)) throw Exception("The target " + target + " is a folder, not an archive");
  std::vector<std::string> inputs{manifestPath};
  for (const TManifestEntry& entry : manifest.Entries)
    for (const TManifestFile& file : entry.Files) {
      inputs.push_back(folder + file.Name);
      if (entry.Kind == TEntryKind::Song) inputs.push_back(folder + ChangeFileExt(file.Name, ".xmi"));
    }
  for (const std::string& input : inputs)
    if (SameFile(target, input))
      throw Exception("The target " + target + " is " + input + ", one of the files the archive is built from");
}

void CheckGrowth(std::uint64_t size) {
  if (size > LargestArchive)
    throw Exception("The archive would grow past " + std::to_string(LargestArchive) +
                    " bytes, the largest offset an archive can hold");
}

void WriteBytes(TStream& stream, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), bytes.size());
}

// The archive the folder was extracted from, when it is still there as it was:
// looked for from the manifest's folder first, then by the path given to extract.
class TSourceArchive {
 public:
  TSourceArchive(const TManifest& manifest, const std::string& folder) {
    if (!manifest.Source) return;
    const TManifestSource& source = *manifest.Source;
    std::vector<std::string> candidates;
    if (!source.Relative.empty())
      candidates.push_back(fs::path(source.Relative).is_absolute() ? source.Relative : folder + source.Relative);
    candidates.push_back(source.Path);
    for (const std::string& path : candidates) {
      std::error_code error;
      if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != source.Size || error) continue;
      try {
        if (FileChecksumOfVersion(path, manifest.Version) != source.Checksum) continue;
        archive_ = std::make_unique<TLBXFile>(path);
        archive_->ReadDirectory(false);
        if (archive_->Count() == static_cast<std::int32_t>(manifest.Entries.size())) return;
      } catch (const std::exception&) {
        // Unreadable: as good as missing.
      }
      archive_.reset();
    }
  }

  bool Found() const { return archive_ != nullptr; }

  std::optional<std::vector<std::uint8_t>> EntryBytes(const TManifestEntry& entry) const {
    if (!archive_ || entry.Index < 0 || entry.Index >= archive_->Count()) return std::nullopt;
    const TLBXFileContents& item = *archive_->Items(entry.Index);
    // Up to version 2 each entry is checked too; from version 3 the archive as a whole is, by its sum.
    const bool checked = !entry.Checksum.empty();
    if (item.Size < 0 || (checked && static_cast<std::uint64_t>(item.Size) != entry.Size)) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(item.Size));
    TFileStream& stream = archive_->Stream();
    stream.Seek(item.Offset);
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), bytes.size());
    if (checked && Checksum(bytes) != entry.Checksum) return std::nullopt;
    return bytes;
  }

 private:
  std::unique_ptr<TLBXFile> archive_;
};

// "PICTURES.LBX: 40 entries copied, 2 encoded", naming those encoded only
// because the source archive was missing.
std::string Summary(const TManifest& manifest, std::size_t copied, const std::vector<std::string>& encoded,
                    const std::vector<std::string>& withoutSource) {
  std::string text = manifest.Archive + ": " + std::to_string(copied) + (copied == 1 ? " entry" : " entries") +
                     " copied, " + std::to_string(encoded.size() + withoutSource.size()) + " encoded";
  if (withoutSource.empty()) return text;
  constexpr std::size_t Named = 10;
  text += "; " + std::to_string(withoutSource.size()) + " of them only because the source archive " +
          (manifest.Source ? manifest.Source->Path : std::string("(not named by a version 1 manifest)")) +
          " was not found as it was extracted (their files come back the same, their bytes may differ): ";
  for (std::size_t i = 0; i < std::min(withoutSource.size(), Named); ++i) text += (i == 0 ? "" : ", ") + withoutSource[i];
  if (withoutSource.size() > Named) text += " and " + std::to_string(withoutSource.size() - Named) + " more";
  return text;
}

std::string EntryName(const TManifest& manifest, const TManifestEntry& entry) {
  return EntryBaseName(manifest.Archive, entry.Index) + entry.Tag;
}

}  // namespace

std::vector<std::string> FindManifests(const std::string& Folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it(Folder.empty() ? "." : Folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(error) || name.size() <= ManifestSuffix.size() ||
        name.compare(name.size() - ManifestSuffix.size(), ManifestSuffix.size(), ManifestSuffix) != 0)
      continue;
    // A manifest that cannot be read is reported, not passed over: only a JSON
    // document that is no manifest at all is some other file.
    try {
      ReadManifest(Folder + name);
      found.push_back(Folder + name);
    } catch (const ENotAManifest&) {
    }
  }
  if (error) throw Exception("Cannot read the folder " + Folder + ". " + error.message());
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> PackArchive(const std::string& ManifestPath, const std::string& Target, bool Reencode) {
  const TManifest manifest = ReadManifest(ManifestPath);
  if (!manifest.Unpackable.empty())
    throw Exception(manifest.Archive + " cannot be packed again: " + manifest.Unpackable);
  const std::string folder = ExtractFilePath(ManifestPath);
  const std::string target = Target.empty() ? folder + manifest.Archive : Target;
  CheckTarget(target, ManifestPath, manifest, folder);

  std::vector<std::string> notes;
  const std::string scratch = target + ScratchSuffix;
  DeleteFile(scratch);  // never written through: a file left there is replaced by a new one
  try {
    auto output = std::make_unique<TFileStream>(scratch, TFileMode::Create);
    const std::uint64_t directorySize = LbxDirectorySize(manifest.Entries.size());
    WriteBytes(*output, std::vector<std::uint8_t>(static_cast<std::size_t>(directorySize), 0));
    WriteBytes(*output, manifest.Gap);
    std::uint64_t written = directorySize + manifest.Gap.size();
    std::vector<std::uint64_t> sizes;
    sizes.reserve(manifest.Entries.size());
    const TSourceArchive source(manifest, folder);
    const TSourceBytes sourceBytes = [&](const TManifestEntry& entry) { return source.EntryBytes(entry); };
    std::size_t copied = 0;
    std::vector<std::string> encoded, withoutSource;
    for (const TManifestEntry& entry : manifest.Entries) {
      // A plain entry goes from its file piece by piece, however large; the
      // others are built in memory, one entry at a time.
      const std::string copy = entry.Kind == TEntryKind::Data && entry.Files.size() == 1 ? folder + entry.Files[0].Name : "";
      const bool same = !copy.empty() && FilesUnchanged(manifest, entry, folder);
      if (!copy.empty() && !(entry.Kept && same)) {
        TFileStream input(copy, TFileMode::OpenRead);
        const std::uint64_t size = static_cast<std::uint64_t>(input.Size());
        CheckGrowth(written += size);
        CopyStream(input, *output, static_cast<std::int64_t>(size));
        sizes.push_back(size);
        if (same && !Reencode)
          ++copied;
        else
          encoded.push_back(EntryName(manifest, entry));
        continue;
      }
      const TPackedEntry packed = PackEntry(manifest, entry, folder, Reencode, sourceBytes, notes);
      CheckGrowth(written += packed.Bytes.size());
      WriteBytes(*output, packed.Bytes);
      sizes.push_back(packed.Bytes.size());
      if (packed.How == TPackedHow::Copied) ++copied;
      if (packed.How == TPackedHow::Encoded) encoded.push_back(EntryName(manifest, entry));
      if (packed.How == TPackedHow::EncodedWithoutSource) withoutSource.push_back(EntryName(manifest, entry));
    }
    notes.push_back(Summary(manifest, copied, encoded, withoutSource));
    WriteBytes(*output, manifest.Tail);
    output->Seek(0);
    WriteBytes(*output, EncodeLbxDirectory(manifest.Reserved, manifest.Gap.size(), sizes));
    output.reset();
    std::string error;
    if (!RenameFile(scratch, target, error))
      throw Exception("Cannot move the packed archive \"" + scratch + "\" to \"" + target + "\". " + error);
  } catch (...) {
    DeleteFile(scratch);
    throw;
  }
  return notes;
}

