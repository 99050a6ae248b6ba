// The manifest: what packing a folder back into an archive needs beyond the
// files that extract wrote. One JSON file per archive, named after the archive
// with ".json" behind its name ("PICTURES.LBX.json"), beside the outputs.
// Version 2 (written by extract), top level:
//
//   format, version         "lbxtool manifest", 2
//   archive                 the archive's file name, under which pack writes it back
//   source                  the archive extracted: path (as given to extract),
//                           relative (from the manifest's folder), size, fnv1a64
//   raw, png                how the entries were extracted
//   reserved                the header's uninterpreted word
//   gap, tail               base64: the bytes between the directory and the first
//                           entry, and those past the end offset
//   unpackable              (only when set) why the archive cannot be packed again
//   entries[]               in directory order, one a line:
//     index, kind, tag      the entry kind (EntryKindName: "picture", "song-xmi" ...)
//                           and the kind tag its name carries (".zungfx" ...)
//     size, fnv1a64         the entry's size and the checksum of its bytes
//     files[]               the output files in order: name, fnv1a64; none for an
//                           entry that failed to extract
//     fields                what the files do not show, by kind (hex for fixed
//                           headers, base64 for runs of bytes of any length):
//                             picture  header, frameOffsets, paletteInfo, paletteData
//                             terrain  prefix, tiles (the 20 bytes per record that
//                                      are not colour codes), sheet
//                             sound    entryHeader, vocHeader, gap, blocks[] (type,
//                                      timeConstant or reserved), tail
//                             table    header
//                             song, song-xmi  entryHeader
//     bytes                 base64 of the entry's bytes, only where no file gives
//                           them back and they are small: a song converted to
//                           MIDI, an entry that failed to extract
//
// Version 1 (written by lbxtool 1.0) differs in: no source; "kind" holds the tag
// and "export" the way the files were made ("copy", "xmi", "midi" ...); the
// entry's bytes are "original", kept also for pictures that pack codes otherwise.
// Both versions are read, every value checked for its type and range and no
// field unknown to the version allowed (ManifestFields.h); pack takes an
// entry's kept bytes when its files are unchanged. Checksums are FNV-1a 64-bit, 16 lower-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/EntryPlan.h"
#include "platform/Exception.h"

// A JSON document that is not a manifest at all (no "format" of one): some other
// file. A manifest that breaks a rule raises EManifestError (ManifestFields.h).
class ENotAManifest : public Exception {
 public:
  using Exception::Exception;
};

struct TManifestFile {
  std::string Name;
  std::string Checksum;
};

struct TManifestEntry {
  std::int32_t Index = 0;
  TEntryKind Kind = TEntryKind::Data;
  std::string Tag;  // the kind tag
  std::uint64_t Size = 0;
  std::string Checksum;
  std::vector<TManifestFile> Files;
  nlohmann::json Fields = nlohmann::json::object();
  std::optional<std::vector<std::uint8_t>> Kept;  // the entry's own bytes, where the manifest keeps them
};

// The archive the folder was extracted from.
struct TManifestSource {
  std::string Path;      // as given to extract
  std::string Relative;  // from the manifest's folder
  std::uint64_t Size = 0;
  std::string Checksum;
};

struct TManifest {
  int Version = 2;
  std::string Archive;
  std::optional<TManifestSource> Source;  // none in version 1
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

// The document of the current version: top-level fields first, one entry a line.
std::string ManifestText(const TManifest& Manifest);
// Reads a document of either version. Name is the manifest file the messages
// name; they name the entry and the field too.
TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name);
// Reads a manifest file.
TManifest ReadManifest(const std::string& Path);
// Reads manifest text (the file's content); Name as above. Text that is not
// JSON is refused with the line, the column and the parser's reason.
TManifest ParseManifest(std::span<const std::uint8_t> Text, const std::string& Name);
