// Packing one archive: the directory in front, then the gap, the entries one
// by one as they are built (only one entry is held at a time), the tail, and
// the directory written last once every entry's size is known.
#include "PackArchive.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Manifest.h"
#include "PackEntry.h"
#include "archive/FileUtils.h"
#include "format/LbxWriter.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

const std::string ScratchSuffix = ".part";
// 2147483647 bytes, one short of 2 GiB.
constexpr std::uint64_t LargestArchive = 0x7FFFFFFF;

// Compares the files themselves, not the spelling of their paths, so a link or a relative path to
// the same file is recognised. Both must exist first; a target not yet written matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

// The target is none of the files pack reads, nor a folder.
void CheckTarget(const std::string& target, const std::string& manifestPath, const TManifest& manifest,
                 const std::string& folder) {
  std::error_code error;
  if (fs::is_directory(target, error)) throw Exception("The target " + target + " is a folder, not an archive");
  // Gathers the manifest and each file it lists, since replacing one of them with the archive
  // would destroy the user's source.
  std::vector<std::string> inputs{manifestPath};
  for (const TManifestEntry& entry : manifest.Entries)
    for (const TManifestFile& file : entry.Files) {
      inputs.push_back(folder + file.Name);
      // A converted song may be taken from an .xmi beside the MIDI file, so for "song.mid" the
      // name "song.xmi" is protected too, whether or not it exists.
      if (entry.Export == "midi") inputs.push_back(folder + ChangeFileExt(file.Name, ".xmi"));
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

// An empty span may have a null data pointer, so it never reaches the stream.
void WriteBytes(TStream& stream, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace

// Returns the paths of the manifests directly in Folder, without descending into subfolders.
// Folder must be empty or end with a separator, because names are appended to it as they are.
std::vector<std::string> FindManifests(const std::string& Folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it(Folder.empty() ? "." : Folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The length test comes first so that the subtraction below cannot wrap around; it also drops
    // a file whose whole name is the suffix.
    if (!it->is_regular_file(error) || name.size() <= ManifestSuffix.size() ||
        name.compare(name.size() - ManifestSuffix.size(), ManifestSuffix.size(), ManifestSuffix) != 0)
      continue;
    // Parsing serves only as a test here and its result is dropped; PackArchive reads the manifest
    // again.
    try {
      ReadManifest(Folder + name);
      found.push_back(Folder + name);
    } catch (const Exception&) {
      // Some other JSON file.
    }
  }
  if (error) throw Exception("Cannot read the folder " + Folder + ". " + error.message());
  // Directory iteration has no defined order; sorting makes the packing order and the notes
  // repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// Builds the archive in a scratch file beside the target and renames it at the end, so an earlier
// archive at the target stays untouched until the new one is complete. An empty Target means the
// manifest's own archive name in the manifest's folder.
std::vector<std::string> PackArchive(const std::string& ManifestPath, const std::string& Target, bool Reencode) {
  const TManifest manifest = ReadManifest(ManifestPath);
  // Unpackable holds the reason as text; empty means the archive can be packed.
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
    // Zeros hold the directory's place until the sizes are known. Its length depends only on the
    // number of entries, so the gap and the entries already land at their final offsets.
    WriteBytes(*output, std::vector<std::uint8_t>(static_cast<std::size_t>(directorySize), 0));
    WriteBytes(*output, manifest.Gap);
    std::uint64_t written = directorySize + manifest.Gap.size();
    std::vector<std::uint64_t> sizes;
    sizes.reserve(manifest.Entries.size());
    for (const TManifestEntry& entry : manifest.Entries) {
      // A copied entry goes from its file piece by piece, however large; the
      // others are built in memory, one entry at a time.
      const std::string copy = entry.Export == "copy" && entry.Files.size() == 1 ? folder + entry.Files[0].Name : "";
      // Streams the copied file unless the manifest has the original and the checksum still
      // matches; that case goes to PackEntry, which can give the original bytes back.
      if (!copy.empty() && !(entry.Original && FileChecksum(copy) == entry.Files[0].Checksum)) {
        TFileStream input(copy, TFileMode::OpenRead);
        const std::uint64_t size = static_cast<std::uint64_t>(input.Size());
        // Checked before copying, so an oversized file is refused before its bytes fill the disk.
        // With 2147483000 bytes written, another 1000 make 2147484000, which is over the limit.
        CheckGrowth(written += size);
        CopyStream(input, *output, static_cast<std::int64_t>(size));
        sizes.push_back(size);
        continue;
      }
      const std::vector<std::uint8_t> bytes = PackEntry(manifest, entry, folder, Reencode, notes);
      CheckGrowth(written += bytes.size());
      WriteBytes(*output, bytes);
      sizes.push_back(bytes.size());
    }
    WriteBytes(*output, manifest.Tail);
    // Goes back over the zeros. The encoded directory must be exactly as long as they are, or it
    // would run into the gap or leave zeros behind.
    output->Seek(0);
    WriteBytes(*output, EncodeLbxDirectory(manifest.Reserved, manifest.Gap.size(), sizes));
    // Closes the file before the rename, since Windows normally refuses to move a file that is
    // still open.
    output.reset();
    std::string error;
    if (!RenameFile(scratch, target, error))
      throw Exception("Cannot move the packed archive \"" + scratch + "\" to \"" + target + "\". " + error);
  } catch (...) {
    // The stream was local to the try block, so it is already closed when the scratch file is
    // deleted. The exception then goes on to the caller.
    DeleteFile(scratch);
    throw;
  }
  return notes;
}

