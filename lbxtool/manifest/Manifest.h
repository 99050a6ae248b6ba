// The manifest: what packing a folder back into an archive needs beyond the
// files that extract wrote. One JSON file per archive, named after the archive
// with ".json" behind its name ("PICTURES.LBX.json"), beside the outputs.
// Version 3 (written by extract), top level:
//
//   format, version         "lbxtool manifest", 3
//   archive                 the archive's file name, under which pack writes it back
//   source                  the archive extracted: path (as given to extract),
//                           relative (from the manifest's folder), size, sum
//   raw, png                how the entries were extracted
//   reserved                the header's uninterpreted word
//   gap, tail               base64: the bytes between the directory and the first
//                           entry, and those past the end offset
//   unpackable              (only when set) why the archive cannot be packed again
//   entries[]               in directory order, one a line:
//     kind, tag             the entry kind (EntryKindName: "picture", "song-xmi" ...)
//                           and the kind tag its name carries (".zungfx" ...)
//     sum                   the files pack reads back, all in one: the Sum64 of
//                           each file's Sum64 (format/Checksum.h) as 8 little-endian
//                           bytes, in plan order (FilesSum, Checksum.h); none for an
//                           entry without files (empty, or failed to extract)
//     fields                what the files do not show, by kind (hex for fixed
//                           headers, base64 for runs of bytes of any length); left
//                           out when there are none:
//                             picture  header, paletteInfo, paletteData
//                             terrain  prefix, tiles (the 20 bytes per record that
//                                      are not colour codes), sheetSum (the sheet's
//                                      own Sum64: pack does not read it back, but
//                                      says when it was changed)
//                             sound    entryHeader, vocHeader, gap, blocks[] (type,
//                                      timeConstant or reserved), tail
//                             table    header
//                             song, song-xmi  entryHeader
//     bytes                 base64 of the entry's bytes, only where no file gives
//                           them back and they are small: a song converted to
//                           MIDI, an entry that failed to extract
//
// What the output plan gives back is not stored: the files' names and formats
// come from PlanOfPieces (archive/EntryPlan.h) with the archive's name, the
// entry's position, tag and kind, the png and raw flags, and the pieces its
// fields count (the frames in a picture's header, the tiles, the sound blocks).
// An entry is unchanged when its sum is: a byte changed, added or removed in
// any file changes it, and so do bytes moved from one file to the next (each
// file's sum counts its length) and another number of files (a frame count
// edited in the header: the sum counts the files); a missing file is refused. Entries are not checked one by one
// against the source archive: the archive as a whole is (size and sum).
//
// Version 2 differs in: each entry has its index, its size, its own checksum
// ("fnv1a64", FNV-1a of its bytes) and files[] (name, fnv1a64 of each file); a
// picture's fields add frameOffsets; a terrain's "sheet" names its sheet file;
// the source's checksum is "fnv1a64"; "fields" is always there.
//
// Version 1 (written by lbxtool 1.0) differs from version 2 in: no source; "kind"
// holds the tag and "export" the way the files were made ("copy", "xmi", "midi" ...);
// the entry's bytes are "original", kept also for pictures that pack codes otherwise.
// All three versions are read, every value checked for its type and range and no
// field unknown to the version allowed (ManifestFields.h); pack takes an
// entry's kept bytes when its files are unchanged. Checksums are 16 lower-case
// hexadecimal digits: FNV-1a 64-bit up to version 2, Sum64 from version 3.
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
  // Versions 1 and 2: the file's FNV-1a. Version 3: only a terrain sheet's Sum64, "" for the others.
  std::string Checksum;
};

struct TManifestEntry {
  std::int32_t Index = 0;
  TEntryKind Kind = TEntryKind::Data;
  std::string Tag;  // the kind tag
  std::uint64_t Size = 0;      // versions 1 and 2
  std::string Checksum;        // versions 1 and 2: FNV-1a of the entry's bytes
  std::string Sum;             // version 3: FilesSum of the files pack reads back; "" without files
  std::vector<TManifestFile> Files;  // version 3: named by the plan
  nlohmann::json Fields = nlohmann::json::object();
  std::optional<std::vector<std::uint8_t>> Kept;  // the entry's own bytes, where the manifest keeps them
};

// The archive the folder was extracted from.
struct TManifestSource {
  std::string Path;      // as given to extract
  std::string Relative;  // from the manifest's folder
  std::uint64_t Size = 0;
  std::string Checksum;  // FNV-1a up to version 2, Sum64 from version 3
};

struct TManifest {
  int Version = 3;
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
// Reads a document of any version. Name is the manifest file the messages
// name; they name the entry and the field too.
TManifest ManifestFromJson(const nlohmann::json& Document, const std::string& Name);
// Reads a manifest file.
TManifest ReadManifest(const std::string& Path);
// Reads manifest text (the file's content); Name as above. Text that is not
// JSON is refused with the line, the column and the parser's reason.
TManifest ParseManifest(std::span<const std::uint8_t> Text, const std::string& Name);
