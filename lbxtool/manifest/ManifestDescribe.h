// Describing what extract wrote, for the manifest: nothing is packed, only
// headers are read and the files' checksums taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manifest/Manifest.h"

class TLBXFile;
class TLBXFileContents;
class TWrittenFiles;

// Entry bytes up to this size are kept in the manifest where no file gives them back.
constexpr std::uint64_t KeptBytesLimit = 1024 * 1024;

// The record of an entry extract has handled as Plan says, its files in Folder
// ("" or ending with a separator): kind, size and checksum, the files with
// their checksums, the fields they do not show, and the entry's bytes where no
// file gives them back (a song converted to MIDI) and they are small. Failed:
// the entry failed to extract; it gets no files, and its bytes when small.
// Written, when given, holds the checksums of the files as extract wrote them;
// a file it does not hold is read.
TManifestEntry DescribeManifestEntry(const TLBXFileContents& Entry, std::int32_t Index, const TOutputPlan& Plan,
                                     const std::string& Folder, bool Failed, const TWrittenFiles* Written = nullptr);

// The manifest of an archive whose entries are described (in directory order),
// to be written into Folder: the source archive and the bytes around the entries.
TManifest DescribeArchive(const TLBXFile& Archive, const TPlanOptions& Options, std::vector<TManifestEntry> Entries,
                          const std::string& Folder);

// Describes every entry of the archive (none failed), whose files are in
// Folder, and writes the manifest there.
void WriteArchiveManifest(const TLBXFile& Archive, const std::string& Folder, bool Raw, bool Png);

// Writes the manifest into Folder under its archive's name with ".json", replacing one of that name.
void SaveManifest(const TManifest& Manifest, const std::string& Folder);
