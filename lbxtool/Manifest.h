// The manifest: what packing a folder back into an archive needs beyond the
// files that extract wrote. One JSON file per archive, named after the archive
// with ".json" behind its name ("PICTURES.LBX.json"), beside the outputs:
//
//   format, version         "lbxtool manifest", 1
//   archive                 the archive's file name, under which pack writes it back
//   raw, png                how the entries were extracted
//   reserved                the header's uninterpreted word
//   gap, tail               base64: the bytes between the directory and the first
//                           entry, and those past the end offset
//   unpackable              (only when set) why the archive cannot be packed again
//   entries[]               in directory order:
//     index, kind, export   the kind tag and how the entry became files: "copy",
//                           "table", "picture", "terrain", "sound", "xmi" (a song
//                           kept as XMI), "midi" (a song converted), "empty"
//     size, fnv1a64         the entry's size and the checksum of its bytes
//     files[]               the output files in order: name, fnv1a64
//     fields                what the files do not show, by export (hex for fixed
//                           headers, base64 for runs of bytes of any length):
//                             picture  header, frameOffsets, paletteInfo, paletteData
//                             terrain  prefix, tiles (the 20 bytes per record that
//                                      are not colour codes), sheet
//                             sound    entryHeader, vocHeader, gap, blocks[] (type,
//                                      timeConstant or reserved), tail
//                             table    header
//                             xmi, midi  entryHeader
//     original              base64 of the entry's bytes, kept only when its files
//                           cannot give those bytes back exactly (a song converted
//                           to MIDI, a picture coded otherwise than pack codes it,
//                           an entry that failed to extract)
// Checksums are FNV-1a 64-bit, as 16 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TLBXFile;

struct TManifestFile {
  std::string Name;
  std::string Checksum;
};

struct TManifestEntry {
  std::int32_t Index = 0;
  std::string Kind;    // the kind tag
  std::string Export;  // how its files were made
  std::uint64_t Size = 0;
  std::string Checksum;
  std::vector<TManifestFile> Files;
  nlohmann::json Fields = nlohmann::json::object();
  std::optional<std::vector<std::uint8_t>> Original;
};

struct TManifest {
  std::string Archive;
  bool Raw = false;
  bool Png = false;
  std::uint16_t Reserved = 0;
  std::vector<std::uint8_t> Gap, Tail;
  std::string Unpackable;  // empty when the archive can be packed
  std::vector<TManifestEntry> Entries;
};

inline const std::string ManifestSuffix = ".json";

// "PICTURES.LBX" gives "PICTURES.LBX.json".
std::string ManifestFileName(const std::string& ArchiveFileName);

// FNV-1a 64-bit of the bytes, 16 lower-case hexadecimal digits.
std::string Checksum(std::span<const std::uint8_t> Bytes);
// The same of a file's content, read piece by piece.
std::string FileChecksum(const std::string& Path);

std::string ToHex(std::span<const std::uint8_t> Bytes);
std::vector<std::uint8_t> FromHex(const std::string& Text, const std::string& What);
std::string ToBase64(std::span<const std::uint8_t> Bytes);
std::vector<std::uint8_t> FromBase64(const std::string& Text, const std::string& What);

nlohmann::json ManifestToJson(const TManifest& Manifest);
// Name is the manifest file the messages name; a document that is not a
// manifest raises Exception.
TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name);

// The manifest of an archive whose entries extract has just written into
// OutputFolder ("" or a folder ending with a separator), read from the open
// archive and the files. Each entry is packed once from its files to learn
// whether they give its bytes back exactly; where not, its bytes are kept.
TManifest DescribeArchive(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png);

// Writes the manifest file into OutputFolder, replacing one of that name.
void WriteArchiveManifest(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png);

// Reads a manifest file.
TManifest ReadManifest(const std::string& Path);
