// The entry model: what kind an entry is, decided here and nowhere else, and
// its output plan: the files it becomes, in the order they are written, each
// with its name and format. velmark's dispatcher and exporters, and lbxtool's
// list, extract, manifest and pack, all ask this model.
//
// Adding an output format: a value in TFileFormat (and its word in
// FileFormatName), the options that choose it in TPlanOptions, the lines of
// PlanOutputs that name its files, and for a picture format its bound in
// PictureOutputBound; the program that writes it dispatches on the plan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TLBXFileContents;
struct TPicture;

enum class TEntryKind {
  Empty,          // no bytes: no files at all
  Data,           // copied as it is: no recognised kind, or extracted raw
  Picture,        // frames drawn one onto the other
  Terrain,        // the tile set: a file per tile, then the sheet of them all
  Table,          // a record table as a text listing
  Sound,          // a VOC: a file per block (WAV for sounds, text for text)
  Song,           // XMI converted to a Standard MIDI file
  SongKeptAsXmi,  // XMI kept as it is (the songs the converter is not given)
};

// The format of one output file.
enum class TFileFormat {
  Bytes,    // the entry's bytes, unchanged
  Xmi,      // the entry's bytes behind its entry header
  Listing,  // a record table's text listing
  Bmp,      // 24-bit BMP
  Png,      // PNG (lbxtool only; velmark has no PNG writer)
  Wav,      // a sound block's samples behind a WAV header
  Text,     // a text block's bytes
  Midi,     // a song converted by the converter program
  // Views, for looking at and listening to; nothing reads them back (lbxtool only):
  Gif,        // all the frames of a picture as one animated GIF
  SheetPng,   // all the frames of a picture in a grid, one PNG
  SheetJson,  // the frame rectangles of that sheet
  Ogg,        // a converted song rendered as Ogg Vorbis audio
};

// What part of the entry a file shows.
enum class TFileRole {
  Whole,  // the entry as one file
  Frame,  // frame Piece of a picture, as it stands after that frame
  Tile,   // terrain tile Piece
  Sheet,  // the terrain sheet
  Block,  // VOC block Piece
};

struct TPlannedFile {
  std::string Name;  // without a folder
  TFileFormat Format = TFileFormat::Bytes;
  TFileRole Role = TFileRole::Whole;
  std::int64_t Piece = 0;  // the frame, tile or block number
};

// How the entries are extracted.
struct TPlanOptions {
  bool Raw = false;                       // every entry copied unchanged, recognising nothing
  TFileFormat Images = TFileFormat::Bmp;  // picture frames, terrain tiles and sheet: Bmp or Png
  bool Gif = false;                       // a picture's GIF, after its frames
  bool Sheet = false;                     // a picture's sprite sheet and its JSON, after those
  bool Audio = false;                     // a song's audio, after its MIDI file
};

struct TOutputPlan {
  TEntryKind Kind = TEntryKind::Empty;
  TPlanOptions Options;
  std::vector<TPlannedFile> Files;  // in the order they are written
  // Why the files could not all be told (a damaged header); Files holds those
  // before the fault. Exporting such an entry raises the fault itself.
  std::string Error;

  std::vector<std::string> Names() const;
};

// The entry's kind, from its kind tag and its name. Raw entries are Data.
TEntryKind EntryKindOf(const TLBXFileContents& Entry, bool Raw = false);
// The kind of an entry of some bytes by its file name ("PICTURES_003.zungfx") alone.
TEntryKind EntryKindOfName(const std::string& EntryFileName, bool Raw = false);

// Whether a music entry of that file name part is kept as XMI rather than converted.
bool IsExemptMusic(const std::string& FileNamePart);

// The files the entry becomes. Only headers are read (a picture's, the VOC
// block headers); a fault in them is kept in Error, never raised.
TOutputPlan PlanOutputs(const TLBXFileContents& Entry, const TPlanOptions& Options = {});

// What a plan takes from the entry's bytes besides its kind and name.
struct TPlanPieces {
  unsigned Frames = 0;             // a picture's frames
  bool Drawable = false;           // a picture of some width and height (it gets views)
  std::int32_t Tiles = 0;          // a terrain entry's tiles
  std::vector<bool> SoundBlocks;   // a sound's blocks, true where the block holds sound, false for text
};

// The plan of an entry of that kind and file name ("PICTURES_003.zungfx") with
// those pieces: PlanOutputs of the entry itself is this plan. Pack plans the
// files of a manifest's entry this way, from what the manifest keeps.
TOutputPlan PlanOfPieces(TEntryKind Kind, const std::string& EntryFileName, const TPlanOptions& Options,
                         const TPlanPieces& Pieces);

// Whether files of the format are views (GIF, sprite sheet, audio), which the
// manifest leaves out and pack never reads.
bool IsViewFormat(TFileFormat Format);
// The plan without its view files: what the manifest records.
TOutputPlan WithoutViews(TOutputPlan Plan);

// The words for kinds and formats, as the manifest and the listing use them:
// "empty", "data", "picture", "terrain", "table", "sound", "song", "song-xmi".
std::string EntryKindName(TEntryKind Kind);
// The kind of a word EntryKindName gives; false for any other word.
bool EntryKindFromName(const std::string& Name, TEntryKind& Kind);
// The kind as lbxtool list names it: "data" (also for empty entries), "picture",
// "terrain", "table", "sound", "music" (both kinds of song).
std::string ListedKindName(TEntryKind Kind);

// The output budget: the most bytes the files of one picture entry may take,
// all its frames together, whatever their format.
constexpr std::uint64_t MaxPictureOutput = std::uint64_t{1} << 30;
// The most bytes a picture's files in that format can take (exact for BMP).
std::uint64_t PictureOutputBound(TFileFormat Format, const TPicture& Picture);
// Refuses a picture whose files in that format would exceed MaxPictureOutput,
// naming the archive, the entry and the size; called before any file is written.
void CheckPictureOutputBudget(const TLBXFileContents& Entry, const TPicture& Picture, TFileFormat Format);
