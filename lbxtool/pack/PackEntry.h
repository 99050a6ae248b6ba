// One entry of an archive built back from the files extract wrote for it and
// its record in the manifest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "manifest/Manifest.h"

// The entry's bytes from the source archive, when that was found and the
// entry there is the one extracted (by size and checksum); empty when not.
using TSourceBytes = std::function<std::optional<std::vector<std::uint8_t>>(const TManifestEntry&)>;

enum class TPackedHow {
  Copied,                // the entry's own bytes: from the source archive, the manifest, or its unchanged file
  Encoded,               // coded from its files: edited, or --reencode
  EncodedWithoutSource,  // unchanged, but coded from its files because the source archive is missing
};

struct TPackedEntry {
  std::vector<std::uint8_t> Bytes;
  TPackedHow How = TPackedHow::Copied;
};

// The entry coded from its files in Folder ("" or ending with a separator):
// copies as they are, listings parsed, pictures, tiles and sounds encoded,
// songs kept as XMI behind their entry header. Original, when given, is the
// entry's bytes before the edit (a terrain pixel of unchanged colour keeps its code).
std::vector<std::uint8_t> BuildEntryFromFiles(const TManifest& Manifest, const TManifestEntry& Entry,
                                              const std::string& Folder, const std::vector<std::uint8_t>* Original);

// The entry as pack writes it. When no file changed (by checksum) and Reencode
// is off: its own bytes, kept in the manifest or read through Source; else,
// coded from its files. A song converted to MIDI comes from a .xmi file of the
// entry's name when there is one, else unchanged. Notes gathers what the user
// should know.
TPackedEntry PackEntry(const TManifest& Manifest, const TManifestEntry& Entry, const std::string& Folder,
                       bool Reencode, const TSourceBytes& Source, std::vector<std::string>& Notes);
