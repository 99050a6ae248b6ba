// The checksums of the manifest (format/Checksum.h), also of whole files, and
// the one rule that tells whether an entry's files are as extract wrote them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Checksum.h"

struct TManifest;
struct TManifestEntry;

// The FNV-1a checksum of a file's content, read piece by piece: for files this
// process did not write (a song's MIDI file, a file a person edited).
std::string FileChecksum(const std::string& Path);
// The Sum64 of a file's content, read the same way.
std::uint64_t FileSum64(const std::string& Path);
// The checksum of a whole file in the form of the manifest's version, as text:
// FNV-1a up to version 2, Sum64 from version 3.
std::string FileChecksumOfVersion(const std::string& Path, int Version);

// Version 3: the sum of an entry's files, their Sum64 values in plan order,
// each as 8 little-endian bytes, taken together as Sum64.
std::uint64_t FilesSum(std::span<const std::uint64_t> Sums);

// How many of the entry's files pack reads back: all but a terrain entry's sheet.
std::size_t FilesReadBack(const TManifestEntry& Entry);
// Whether the files of the entry in Folder that pack reads back are as extract
// wrote them, by the checksums of the manifest's version. A missing file raises.
bool FilesUnchanged(const TManifest& Manifest, const TManifestEntry& Entry, const std::string& Folder);
