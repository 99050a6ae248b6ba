#include "archive/EntryPlan.h"

#include <algorithm>
#include <exception>

#include "archive/LBXClasses.h"
#include "format/Bmp.h"
#include "format/EntryHeader.h"
#include "format/Picture.h"
#include "format/StringUtils.h"
#include "format/Terrain.h"
#include "format/Voc.h"
#include "platform/Paths.h"

namespace {

constexpr int FrameDigits = 3;
constexpr int TileDigits = 4;
constexpr int BlockDigits = 3;

std::string ImageExtension(TFileFormat format) { return format == TFileFormat::Png ? ".png" : ".bmp"; }

void PlanPicture(const TPlanPieces& pieces, const std::string& name, TOutputPlan& plan) {
  const TFileFormat format = plan.Options.Images;
  for (unsigned i = 0; i < pieces.Frames; ++i)
    plan.Files.push_back({PieceFileName(name, i, FrameDigits, ImageExtension(format)), format, TFileRole::Frame, i});
  if (pieces.Frames == 0 || !pieces.Drawable) return;
  if (plan.Options.Gif) plan.Files.push_back({ChangeFileExt(name, ".gif"), TFileFormat::Gif, TFileRole::Whole, 0});
  if (plan.Options.Sheet) {
    plan.Files.push_back({ChangeFileExt(name, ".png"), TFileFormat::SheetPng, TFileRole::Whole, 0});
    plan.Files.push_back({ChangeFileExt(name, ".json"), TFileFormat::SheetJson, TFileRole::Whole, 0});
  }
}

void PlanTerrain(const TPlanPieces& pieces, const std::string& name, TOutputPlan& plan) {
  const TFileFormat format = plan.Options.Images;
  for (std::int32_t n = 0; n < pieces.Tiles; ++n)
    plan.Files.push_back({PieceFileName(name, n, TileDigits, ImageExtension(format)), format, TFileRole::Tile, n});
  plan.Files.push_back({ChangeFileExt(name, ImageExtension(format)), format, TFileRole::Sheet, 0});
}

void PlanSound(const TPlanPieces& pieces, const std::string& name, TOutputPlan& plan) {
  for (std::size_t number = 0; number < pieces.SoundBlocks.size(); ++number) {
    const bool sound = pieces.SoundBlocks[number];
    plan.Files.push_back({PieceFileName(name, static_cast<std::int64_t>(number), BlockDigits, sound ? ".wav" : ".txt"),
                          sound ? TFileFormat::Wav : TFileFormat::Text, TFileRole::Block,
                          static_cast<std::int64_t>(number)});
  }
}

// The pieces the entry's bytes show, as far as they can be told; a fault is raised
// with those before it in Pieces. A sound's blocks are walked as far as their headers
// go; the VOC runs on to its terminator, which may lie beyond the entry.
void ReadPieces(const TLBXFileContents& entry, TEntryKind kind, TPlanPieces& pieces) {
  if (kind == TEntryKind::Picture) {
    const TPicture picture = DecodePicture(entry.BytesOnward());
    pieces.Frames = picture.FrameCount;
    pieces.Drawable = picture.Width != 0 && picture.Height != 0;
  } else if (kind == TEntryKind::Terrain) {
    // Tiles the archive ends before are not planned: exporting stops at the
    // first of them, with the fault raised here (a directory may claim a
    // terrain entry of gigabytes in a file of a few bytes).
    const std::int32_t count = TerrainTileCount(entry.Size);
    const std::span<const std::uint8_t> bytes = entry.Bytes();
    pieces.Tiles = std::min(count, TerrainTilesHeld(bytes.size()));
    for (; pieces.Tiles < count; ++pieces.Tiles) DecodeTerrainTile(bytes, pieces.Tiles);
  } else if (kind == TEntryKind::Sound) {
    TVocReader voc(BehindEntryHeader(entry.BytesOnward()));
    for (TVocBlock block; voc.Next(block);) pieces.SoundBlocks.push_back(block.Kind == TVocBlockKind::Sound);
  }
}

}  // namespace

std::vector<std::string> TOutputPlan::Names() const {
  std::vector<std::string> names;
  names.reserve(Files.size());
  for (const TPlannedFile& file : Files) names.push_back(file.Name);
  return names;
}

bool IsExemptMusic(const std::string& FileNamePart) {
  return FileNamePart == "MUSIC_062.xmi" || FileNamePart == "MUSIC_078.xmi";
}

TEntryKind EntryKindOf(const TLBXFileContents& Entry, bool Raw) {
  if (Entry.Size <= 0) return TEntryKind::Empty;
  return EntryKindOfName(ExtractFileName(Entry.FileName), Raw);
}

TEntryKind EntryKindOfName(const std::string& EntryFileName, bool Raw) {
  if (Raw) return TEntryKind::Data;
  const std::string tag = ExtractFileExt(EntryFileName);
  if (tag == ".zundata") return TEntryKind::Table;
  if (tag == ".voc") return TEntryKind::Sound;
  if (tag == ".zungfx") return TEntryKind::Picture;
  if (tag == ".zunterraingfx") return TEntryKind::Terrain;
  if (IsExemptMusic(EntryFileName)) return TEntryKind::SongKeptAsXmi;
  if (tag == ".xmi") return TEntryKind::Song;
  return TEntryKind::Data;
}

TOutputPlan PlanOutputs(const TLBXFileContents& Entry, const TPlanOptions& Options) {
  const TEntryKind kind = EntryKindOf(Entry, Options.Raw);
  TPlanPieces pieces;
  std::string error;
  try {
    ReadPieces(Entry, kind, pieces);
  } catch (const std::exception& fault) {
    error = fault.what();
  }
  TOutputPlan plan = PlanOfPieces(kind, ExtractFileName(Entry.FileName), Options, pieces);
  plan.Error = error;
  return plan;
}

TOutputPlan PlanOfPieces(TEntryKind Kind, const std::string& EntryFileName, const TPlanOptions& Options,
                         const TPlanPieces& Pieces) {
  TOutputPlan plan;
  plan.Options = Options;
  plan.Kind = Kind;
  const std::string& name = EntryFileName;
  switch (plan.Kind) {
    case TEntryKind::Empty:
      break;
    case TEntryKind::Data:
      plan.Files.push_back({name, TFileFormat::Bytes, TFileRole::Whole, 0});
      break;
    case TEntryKind::SongKeptAsXmi:
      plan.Files.push_back({name, TFileFormat::Xmi, TFileRole::Whole, 0});
      break;
    case TEntryKind::Song:
      plan.Files.push_back({ChangeFileExt(name, ".mid"), TFileFormat::Midi, TFileRole::Whole, 0});
      if (Options.Audio) plan.Files.push_back({ChangeFileExt(name, ".ogg"), TFileFormat::Ogg, TFileRole::Whole, 0});
      break;
    case TEntryKind::Table:
      plan.Files.push_back({name, TFileFormat::Listing, TFileRole::Whole, 0});
      break;
    case TEntryKind::Picture:
      PlanPicture(Pieces, name, plan);
      break;
    case TEntryKind::Terrain:
      PlanTerrain(Pieces, name, plan);
      break;
    case TEntryKind::Sound:
      PlanSound(Pieces, name, plan);
      break;
  }
  return plan;
}

bool IsViewFormat(TFileFormat Format) {
  return Format == TFileFormat::Gif || Format == TFileFormat::SheetPng || Format == TFileFormat::SheetJson ||
         Format == TFileFormat::Ogg;
}

TOutputPlan WithoutViews(TOutputPlan Plan) {
  std::erase_if(Plan.Files, [](const TPlannedFile& file) { return IsViewFormat(file.Format); });
  return Plan;
}

namespace {

struct TKindName {
  TEntryKind Kind;
  const char* Name;
};

constexpr TKindName KindNames[] = {
    {TEntryKind::Empty, "empty"},     {TEntryKind::Data, "data"},   {TEntryKind::Picture, "picture"},
    {TEntryKind::Terrain, "terrain"}, {TEntryKind::Table, "table"}, {TEntryKind::Sound, "sound"},
    {TEntryKind::Song, "song"},       {TEntryKind::SongKeptAsXmi, "song-xmi"},
};

}  // namespace

std::string EntryKindName(TEntryKind Kind) {
  for (const TKindName& known : KindNames)
    if (known.Kind == Kind) return known.Name;
  return "data";
}

bool EntryKindFromName(const std::string& Name, TEntryKind& Kind) {
  for (const TKindName& known : KindNames)
    if (Name == known.Name) {
      Kind = known.Kind;
      return true;
    }
  return false;
}

std::string ListedKindName(TEntryKind Kind) {
  switch (Kind) {
    case TEntryKind::Empty:
      return "data";
    case TEntryKind::Song:
    case TEntryKind::SongKeptAsXmi:
      return "music";
    default:
      return EntryKindName(Kind);
  }
}

namespace {

// A PNG file of one frame at most: the signature, the header, palette and
// transparency chunks, the end chunk, and the pixels at four bytes each with a
// filter byte a row, deflated at worst a little larger, in chunks of their own.
std::uint64_t PngFileBound(std::uint64_t width, std::uint64_t height) {
  const std::uint64_t fixed = 8 + 25 + (12 + 768) + (12 + 256) + 12;
  const std::uint64_t raw = (1 + 4 * width) * height;
  return fixed + raw + raw / 256 + 2048;
}

// A GIF frame at most: its control and image headers, and a 12-bit code for
// every pixel, in sub-blocks of 255 bytes behind a length byte.
std::uint64_t GifFrameBound(std::uint64_t width, std::uint64_t height) {
  const std::uint64_t codes = (width * height * 3 + 1) / 2 + 2;
  return 8 + 10 + 1 + codes + codes / 255 + 2;
}

const char* FormatWord(TFileFormat format) {
  switch (format) {
    case TFileFormat::Png: return "PNG";
    case TFileFormat::Gif: return "GIF";
    case TFileFormat::SheetPng: return "sprite sheet";
    default: return "BMP";
  }
}

}  // namespace

std::uint64_t PictureOutputBound(TFileFormat Format, const TPicture& Picture) {
  const std::uint64_t frames = Picture.FrameCount;
  switch (Format) {
    case TFileFormat::Png: return PngFileBound(Picture.Width, Picture.Height) * frames;
    // The screen header, 256 colours and the loop extension, then the frames.
    case TFileFormat::Gif: return 13 + 768 + 19 + 1 + GifFrameBound(Picture.Width, Picture.Height) * frames;
    // A grid's last row may be short: at most twice as many cells as frames.
    case TFileFormat::SheetPng: return PngFileBound(Picture.Width, Picture.Height) * 2 * frames;
    default: return BmpFileSize(Picture.Width, Picture.Height) * frames;
  }
}

void CheckPictureOutputBudget(const TLBXFileContents& Entry, const TPicture& Picture, TFileFormat Format) {
  const std::uint64_t total = PictureOutputBound(Format, Picture);
  if (total <= MaxPictureOutput) return;
  const std::string amount = Format == TFileFormat::Bmp ? std::to_string(total) : "up to " + std::to_string(total);
  throw ELBXException("'" + Entry.LBXFile->FileName + "' contains '" + Entry.FileName + "' whose " +
                      std::to_string(Picture.FrameCount) + " frames of " + std::to_string(Picture.Width) + " x " +
                      std::to_string(Picture.Height) + " pixels would write " + amount + " bytes of " +
                      FormatWord(Format) + " files, more than " + std::to_string(MaxPictureOutput));
}
