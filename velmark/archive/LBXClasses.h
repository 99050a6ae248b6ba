// The archive model: one LBX archive and its entries. The archive file stays
// open for reading (writers refused) from ReadDirectory until the archive
// object goes; its bytes are read through a view of the whole file, or, for
// entries copied unchanged, through the stream in large pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/EntryPlan.h"
#include "format/ELBXException.h"
#include "format/KindDetection.h"
#include "platform/Streams.h"

class TBitmap;
class TSink;

class TLBXFile;
class TLBXFileContents;

// The writers of the formats the archive layer has none of (PNG, the views),
// which a program hands to the dispatcher, TLBXFileContents::Export. A plan that
// names a format whose writer is missing is refused. Each writes the files of
// its formats that the plan names, into Folder ("" or ending with a separator).
struct TEntryWriters {
  using TImageWriter = void (*)(TSink&, const TBitmap&);
  // A picture whose plan holds more than BMP frames (PNG frames, the GIF, the
  // sprite sheet): all its files, in one frame loop.
  std::function<void(const TLBXFileContents&, const TOutputPlan&, const std::string& Folder)> Picture;
  TImageWriter TerrainImage = nullptr;  // terrain tiles and sheet in a format other than BMP
  // A song converted into FileName; without it, with scratch files in the current folder.
  std::function<void(TLBXFileContents&, const std::string& FileName)> SongAsMidi;
  // A song's audio, from its MIDI file written before.
  std::function<void(const TOutputPlan&, const std::string& Folder)> SongViews;
};

// One entry of an archive.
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

  // Writes the entry's files as velmark does: the plan of the default options
  // (EntryPlan.h), into FileName's folder (FileName is the entry's own name
  // there).
  void SaveToFile(const std::string& FileName);
  // The one dispatcher: writes the files of Plan (this entry's plan) into
  // Folder ("" or ending with a separator) through the writers its kind and
  // formats call for, the archive layer's own or those of Writers. A fault
  // raises the writer's error; files written before it stay.
  void Export(const TOutputPlan& Plan, const std::string& Folder, const TEntryWriters& Writers = {});

  // The exporters, each for the entry kind of its name; every one writes the
  // files its plan names, into Folder.
  void SaveBytesAsIs(const TOutputPlan& Plan, const std::string& Folder);
  void SaveDataAsText(const TOutputPlan& Plan, const std::string& Folder);
  void SaveVocAsWav(const TOutputPlan& Plan, const std::string& Folder);
  void SaveGraphicsAsBitmaps(const TOutputPlan& Plan, const std::string& Folder);
  void SaveWithoutHeader(const TOutputPlan& Plan, const std::string& Folder);
  // The tiles and the sheet through an image writer (WriteBmp for BMP files, or
  // lbxtool's PNG writer).
  using TImageWriter = TEntryWriters::TImageWriter;
  void SaveTerrainAsImages(const TOutputPlan& Plan, const std::string& Folder, TImageWriter Write);
  // The song converted to FileName's name with ".mid", with the scratch files
  // "Temp.xmi" and "Temp.MID" in the current folder, or in ScratchFolder
  // (which ends with a separator).
  void SaveXmiAsMidi(const std::string& FileName);
  void SaveXmiAsMidi(const std::string& FileName, const std::string& ScratchFolder);
  // The entry's bytes behind its entry header, unchanged, as the file FileName.
  void SaveBytesBehindHeader(const std::string& FileName);

  // Whether exporting the entry reads through the archive's one stream (and its
  // one position) rather than through the archive's view: the copies of large
  // entries, of entries the file ends inside, and of entries before View is called.
  bool ReadsThroughStream() const;

  // The archive's bytes from the entry's first byte to the end of the file
  // (fewer than Size when the file ends early).
  std::span<const std::uint8_t> BytesOnward() const;
  // The entry's own bytes, as far as the file holds them.
  std::span<const std::uint8_t> Bytes() const;

 private:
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

  const std::string FileName;  // the path as given

  std::int32_t Count() const { return static_cast<std::int32_t>(Contents.size()); }
  TLBXFileContents* Items(std::int32_t Index) const { return Contents.at(static_cast<std::size_t>(Index)); }

  // Destroys every entry, first to last.
  void Clear();
  // Opens the archive and replaces the entries by those in its directory, each
  // tagged by its kind (DetectKinds) or with the default tag ".zun".
  void ReadDirectory(bool DetectKinds);

  // The header's uninterpreted word, as ReadDirectory found it.
  std::uint16_t Reserved() const { return reserved_; }
  // The open archive file; ReadDirectory opens it.
  TFileStream& Stream() const;
  // The whole archive file's bytes; the first call maps them.
  std::span<const std::uint8_t> View() const;
  // Whether View has been called (and the bytes are at hand without more reading).
  bool HasView() const { return viewed_; }

 private:
  friend class TLBXFileContents;
  // Takes ownership of a new entry; Clear or the entry's own destruction ends it.
  TLBXFileContents* Adopt(std::unique_ptr<TLBXFileContents> entry);
  // The entries; the archive frees them through Clear, never through the list.
  std::vector<TLBXFileContents*> Contents;
  std::unique_ptr<TFileStream> stream_;
  std::uint16_t reserved_ = 0;
  mutable bool viewed_ = false;
};
