// One entry of an archive built back from the files extract wrote for it and
// its record in the manifest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Manifest.h"

// The whole content of a file. Files larger than an entry can be are refused.
std::vector<std::uint8_t> ReadWholeFile(const std::string& Path);

// The entry coded again from its files in Folder ("" or ending with a
// separator): copies as they are, listings parsed, pictures, tiles and sounds
// encoded, songs kept as XMI behind their entry header. A song converted to
// MIDI comes from a .xmi file of the entry's name when there is one, else from
// the manifest's copy of it. Notes gathers what the user should know.
std::vector<std::uint8_t> BuildEntryFromFiles(const TManifest& Manifest, const TManifestEntry& Entry,
                                              const std::string& Folder, std::vector<std::string>& Notes);

// The entry as pack writes it: when no file changed (by checksum) and Reencode
// is off, the exact bytes of the original (kept in the manifest, or given back
// by the files); otherwise coded again from the files.
std::vector<std::uint8_t> PackEntry(const TManifest& Manifest, const TManifestEntry& Entry, const std::string& Folder,
                                    bool Reencode, std::vector<std::string>& Notes);
