// The archive model: one LBX archive and its entries.
//
// LBX archive, little-endian:
//   0        u16  entry count N
//   2        u32  signature 0x0000FEAD (bytes AD FE 00 00)
//   6        u16  not interpreted
//   8        u32  absolute offset of each entry, N of them
//   8 + 4N   u32  end offset, just behind the last entry
//   ...      entry data, reached only through the offsets
// Entry i runs from its offset to the next one (the end offset for the last).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Streams.h"

// Malformed archive data: a broken directory, picture or record table.
class ELBXException : public Exception {
  using Exception::Exception;
};

class TLBXFile;

// One entry of an archive. Every export reopens the archive by its path,
// reads the entry's bytes and closes the archive again before returning.
class TLBXFileContents {
 public:
  explicit TLBXFileContents(TLBXFile* Owner);
  // Takes the entry out of its archive's list.
  ~TLBXFileContents();
  TLBXFileContents(const TLBXFileContents&) = delete;
  TLBXFileContents& operator=(const TLBXFileContents&) = delete;

  TLBXFile* LBXFile;         // the owning archive
  std::string FileName;      // output name: archive base, "_", index, kind tag
  std::int32_t Offset = 0;   // absolute position in the archive file
  std::int32_t Size = 0;     // byte length

  // Writes the entry through the exporter that the kind tag of FileName selects.
  void SaveToFile(const std::string& FileName);

  void SaveDataAsText(const std::string& FileName);
  void SaveVocAsWav(const std::string& FileName);
  void SaveGraphicsAsBitmaps(const std::string& FileName);
  void SaveTerrainAsBitmaps(const std::string& FileName);
  void SaveWithoutHeader(const std::string& FileName);
  void SaveXmiAsMidi(const std::string& FileName);

 private:
  // Opens the owning archive for reading, positioned at Offset + skip.
  std::unique_ptr<TFileStream> OpenEntry(std::int64_t skip = 0) const;
  // Writes Count bytes of the entry, starting skip bytes in, to FileName.
  void SaveBytes(const std::string& FileName, std::int64_t skip, std::int64_t Count);
};

// One archive: its path and its entries in directory order.
class TLBXFile {
 public:
  explicit TLBXFile(std::string FileName);
  ~TLBXFile();
  TLBXFile(const TLBXFile&) = delete;
  TLBXFile& operator=(const TLBXFile&) = delete;

  const std::string FileName;  // the path as given; exporters reopen the archive by it

  std::int32_t Count() const { return static_cast<std::int32_t>(Contents.size()); }
  TLBXFileContents* Items(std::int32_t Index) const { return Contents.at(static_cast<std::size_t>(Index)); }

  // Destroys every entry, first to last.
  void Clear();
  // Replaces the entries by those in the archive's directory, each tagged by
  // its kind (DetectKinds) or with the default tag ".zun".
  void ReadDirectory(bool DetectKinds);

 private:
  friend class TLBXFileContents;
  // Takes ownership of a new entry; Clear or the entry's own destruction ends it.
  TLBXFileContents* Adopt(std::unique_ptr<TLBXFileContents> entry);
  // The entries; the archive frees them through Clear, never through the list.
  std::vector<TLBXFileContents*> Contents;
};

// Default kind tag: an entry of no recognised kind, and every entry in raw mode.
inline const std::string DefaultKindTag = ".zun";

// The kind tag that the entry's bytes call for, read through the open archive.
std::string DetectKindTag(TStream& Archive, const std::string& ArchiveName, std::int32_t Index,
                          std::int32_t Offset, std::int32_t Size);
