/*
 * Gives the bytes of one archive entry, either copied as they were or coded again from the files
 * beside the manifest. PackEntry decides which: while the files are unchanged and no new coding is
 * asked for, it prefers the entry's own bytes, from the manifest or the source callback; otherwise
 * it mostly relies on BuildEntryFromFiles, which picks a builder by the entry's kind. The builders
 * take headers, gaps and similar parts from the manifest and the content from the files. Nothing
 * is remembered between entries; the outcome is told by TPackedHow, the notes or an exception.
 */
#include "pack/PackEntry.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "manifest/Checksum.h"
#include "manifest/TextCoding.h"
#include "manifest/WholeFile.h"
#include "format/BmpReader.h"
#include "format/ByteReader.h"
#include "format/EntryHeader.h"
#include "format/KindDetection.h"
#include "format/Palette.h"
#include "format/Picture.h"
#include "format/PictureEncoder.h"
#include "format/PngReader.h"
#include "format/RecordTableParser.h"
#include "format/TerrainEncoder.h"
#include "format/Voc.h"
#include "format/VocEncoder.h"
#include "format/XmiEncoder.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Fills Out, a field of the size the format gives it, from its base64 (as the manifest keeps it in memory).
template <std::size_t N>
void FixedField(std::array<std::uint8_t, N>& Out, const nlohmann::json& fields, const char* key,
                const std::string& what) {
  const TBytes bytes = FromBase64(fields.at(key).get<std::string>(), what + " " + key);
  // The length must match before the copy, since a longer field would run past the end of the
  // array and a shorter one would leave its last bytes unset by the manifest.
  if (bytes.size() != N)
    throw Exception(what + ": the manifest's " + key + " holds " + std::to_string(bytes.size()) + " bytes, not " +
                    std::to_string(N));
  std::copy(bytes.begin(), bytes.end(), Out.begin());
}

std::string HexColor(TColor c) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (unsigned part : {RedOf(c), GreenOf(c), BlueOf(c)}) {
    text += Digits[part >> 4];
    text += Digits[part & 15];
  }
  return text;
}

TImage ReadImage(const std::string& path) {
  const TBytes bytes = ReadWholeFile(path);
  std::string ext = ExtractFileExt(path);
  // Folds the extension to small letters, so ".PNG" counts as ".png"; the dot already has bit 0x20
  // set and stays as it is. Whatever is not ".png" is decoded as a BMP.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return c | 0x20; });
  return ext == ".png" ? DecodePng(bytes, path) : DecodeBmp(bytes, path);
}

void RequireSize(const TImage& image, unsigned width, unsigned height, const std::string& path) {
  if (image.Width != width || image.Height != height)
    throw Exception(path + " is " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                    " pixels; it must stay " + std::to_string(width) + " x " + std::to_string(height));
}

// The lowest code of each colour of a table (colours listed later do not replace earlier ones).
std::unordered_map<TColor, std::uint8_t> CodesOfColors(const TColorTable& colors) {
  // emplace leaves an existing key alone, and the codes are walked upwards, so the first and
  // lowest code of a colour stays.
  std::unordered_map<TColor, std::uint8_t> codes;
  for (unsigned code = 0; code < colors.size(); ++code)
    codes.emplace(colors[code], static_cast<std::uint8_t>(code));
  return codes;
}

// Must not return: its callers go on to use the iterator of the failed lookup, which is the end of
// the map.
[[noreturn]] void RefuseColor(const std::string& path, unsigned x, unsigned y, TColor color, const std::string& whose) {
  throw Exception(path + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has the colour " +
                  HexColor(color) + ", which " + whose + " does not hold");
}

std::string FolderFile(const std::string& folder, const std::string& name) { return folder + name; }

// Builds a picture from one image file for each frame. The header and any palette of its own come
// from the manifest, so an edited image may use only colours that palette already shows and must
// keep the size the header states.
TBytes BuildPicture(const TManifestEntry& entry, const std::string& folder, const std::string& what) {
  const nlohmann::json& fields = entry.Fields;
  std::array<std::uint8_t, PictureHeaderSize> header{};
  FixedField(header, fields, "header", what);
  TPictureParts parts = PicturePartsOfHeader(header);
  // The presence of the field, not its content, says that the picture has its own palette;
  // paletteData must then be there too.
  parts.HasOwnPalette = fields.contains("paletteInfo");
  if (parts.HasOwnPalette) {
    FixedField(parts.PaletteInfo, fields, "paletteInfo", what);
    parts.PaletteData = FromBase64(fields.at("paletteData").get<std::string>(), what + " paletteData");
  }
  TPictureCanvas::CheckSize(parts.Width, parts.Height);
  // The colours the frames show, as the decoder sees the picture's own palette.
  const TBytes bare = EncodePicture(parts, {}, what);
  // The picture is encoded without frames and decoded again just to get its colour table. Edited
  // pixels are thus matched against the colours the decoder yields, not against the palette bytes
  // in the manifest.
  const TColorTable shown = DecodePicture(bare).DrawnColors();
  std::unordered_map<TColor, std::uint8_t> codes = CodesOfColors(shown);
  codes.erase(BackgroundColor);  // background shows where nothing was drawn

  std::vector<TFrameCodes> frames;
  frames.reserve(entry.Files.size());
  for (const TManifestFile& file : entry.Files) {
    const std::string path = FolderFile(folder, file.Name);
    const TImage image = ReadImage(path);
    RequireSize(image, parts.Width, parts.Height, path);
    // Each pixel starts as not drawn, and the loop only writes those that have a colour code.
    TFrameCodes frame(image.Pixels.size(), NotDrawn);
    for (unsigned y = 0; y < image.Height; ++y)
      for (unsigned x = 0; x < image.Width; ++x) {
        // Picture frames are stored row by row, unlike the terrain tiles below. The cast makes the
        // product a std::size_t before it can overflow.
        const std::size_t at = static_cast<std::size_t>(y) * image.Width + x;
        const TColor color = image.Pixels[at];
        // Has to come before the lookup: the background colour was erased from the codes, so such
        // a pixel would otherwise be refused.
        if (image.Clear[at] || color == BackgroundColor) continue;
        const auto code = codes.find(color);
        if (code == codes.end()) RefuseColor(path, x, y, color, "the palette of " + what);
        frame[at] = code->second;
      }
    frames.push_back(std::move(frame));
  }
  return EncodePicture(parts, frames, what);
}

// Builds a terrain entry from one image for each tile. Original may be null or empty; the codes
// are then chosen by colour alone.
TBytes BuildTerrain(const TManifestEntry& entry, const std::string& folder, const std::string& what,
                    const TBytes* original) {
  const nlohmann::json& fields = entry.Fields;
  TTerrainParts parts;
  FixedField(parts.Prefix, fields, "prefix", what);
  const TBytes extras = FromBase64(fields.at("tiles").get<std::string>(), what + " tiles");
  constexpr std::size_t extraSize = std::tuple_size_v<TTerrainTileExtras>;
  // The division below would silently drop a partial record, so the length must be a whole number
  // of tiles.
  if (extras.size() % extraSize != 0)
    throw Exception(what + ": the manifest's tiles do not hold " + std::to_string(extraSize) +
                    " bytes for each tile");
  parts.Extras.resize(extras.size() / extraSize);
  for (std::size_t n = 0; n < parts.Extras.size(); ++n)
    std::copy_n(extras.begin() + static_cast<std::ptrdiff_t>(extraSize * n), extraSize, parts.Extras[n].begin());
  // The files are the tiles in order with the sheet behind them, so Files[n] is tile n and the
  // loop below never opens the sheet. With 3 tiles there must be 4 files.
  if (entry.Files.size() != parts.Extras.size() + 1)
    throw Exception(what + ": the manifest lists " + std::to_string(entry.Files.size()) + " files for " +
                    std::to_string(parts.Extras.size()) + " tiles and their sheet");

  // Where the entry's own bytes are at hand, a pixel whose colour is still that
  // of its original code keeps that code, even when another code shows the same colour.
  const TColorTable colors = BuildColorTable();
  const auto codes = CodesOfColors(colors);
  std::vector<TTerrainTile> tiles(parts.Extras.size());
  for (std::size_t n = 0; n < tiles.size(); ++n) {
    const std::string path = FolderFile(folder, entry.Files[n].Name);
    const TImage image = ReadImage(path);
    RequireSize(image, TerrainTileWidth, TerrainTileHeight, path);
    std::optional<TTerrainTile> before;
    // Without the original bytes this stays empty, and each pixel of the tile goes through the
    // colour lookup.
    if (original != nullptr && !original->empty()) before = DecodeTerrainTile(*original, static_cast<std::int32_t>(n));
    for (unsigned x = 0; x < TerrainTileWidth; ++x)
      for (unsigned y = 0; y < TerrainTileHeight; ++y) {
        const TColor color = image.At(x, y);
        // Tiles are stored column by column, so the height is the stride: with a height of 18, the
        // pixel (2, 5) would be at 18 * 2 + 5 = 41.
        const std::size_t at = TerrainTileHeight * x + y;
        if (before && colors[(*before)[at]] == color) {
          tiles[n][at] = (*before)[at];
          continue;
        }
        // The lookup gives the lowest code of a colour. If codes 3 and 9 show the same one, a
        // pixel that held 9 would come out as 3 here, which is why the original code is tried
        // first.
        const auto code = codes.find(color);
        // A terrain pixel has no "not drawn" state, so a clear pixel is refused even when its
        // colour is in the table, unless it matched the original code above.
        if (code == codes.end() || image.IsClear(x, y)) RefuseColor(path, x, y, color, "the built-in palette");
        tiles[n][at] = code->second;
      }
  }
  return EncodeTerrain(parts, tiles);
}

// Builds a sound entry with one source for each block of the manifest's list. The block's type
// decides how its file is read: type 5 as raw bytes, the others as WAV files with PCM samples.
TBytes BuildSound(const TManifestEntry& entry, const std::string& folder, const std::string& what) {
  const nlohmann::json& fields = entry.Fields;
  TVocParts parts;
  FixedField(parts.EntryHeader, fields, "entryHeader", what);
  FixedField(parts.VocHeader, fields, "vocHeader", what);
  parts.Gap = FromBase64(fields.at("gap").get<std::string>(), what + " gap");
  parts.Tail = FromBase64(fields.at("tail").get<std::string>(), what + " tail");
  const nlohmann::json& blocks = fields.at("blocks");
  if (!VocBlocksMatchFiles(blocks.size(), entry.Files.size()))
    throw Exception(what + ": the manifest lists " + std::to_string(entry.Files.size()) + " files for " +
                    std::to_string(blocks.size()) + " blocks");
  std::vector<TVocBlockSource> sources(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    TVocBlockSource& block = sources[i];
    block.Type = blocks[i].at("type").get<std::uint8_t>();
    // Blocks and files are paired by position, so their order in the manifest matters.
    const std::string path = FolderFile(folder, entry.Files[i].Name);
    TBytes bytes = ReadWholeFile(path);
    if (block.Type == 5) {
      block.Data = std::move(bytes);
      continue;
    }
    const TWavAudio audio = DecodeWav(bytes, path);
    if (audio.FormatTag != 1) throw Exception(path + " holds no plain PCM samples (format " + std::to_string(audio.FormatTag) + ")");
    // A type 1 block states its rate as a one-byte time constant; the other branch stores rate,
    // sample width and channels as separate values.
    if (block.Type == 1) {
      if (audio.Channels != 1 || audio.BitsPerSample != 8)
        throw Exception(path + " must hold 8-bit mono samples for its sound block, not " +
                        std::to_string(audio.BitsPerSample) + "-bit with " + std::to_string(audio.Channels) +
                        " channels");
      const std::uint8_t kept = blocks[i].at("timeConstant").get<std::uint8_t>();
      // The manifest's constant stays as long as it still gives the file's rate, and only a
      // changed rate is looked up. By the formula in the message below, a constant of 166 stands
      // for 1000000 / 90, rounded to 11111 Hz.
      if (SampleRateFromTimeConstant(kept) == audio.SampleRate) {
        block.TimeConstant = kept;
      } else if (const auto tc = TimeConstantForRate(audio.SampleRate)) {
        block.TimeConstant = *tc;
      } else {
        throw Exception(path + ": a sample rate of " + std::to_string(audio.SampleRate) +
                        " Hz cannot be stored in its sound block, whose rates are 1000000 / (256 - n) Hz for n "
                        "from 0 to 255, rounded; the nearest are " + NearestTimeConstantRates(audio.SampleRate));
      }
    } else {
      // Both values are narrowed to one byte below, where 256 would turn into 0.
      if (audio.Channels > 255 || audio.BitsPerSample > 255)
        throw Exception(path + " has more channels or bits per sample than a sound block can state");
      block.SampleRate = audio.SampleRate;
      block.BitsPerSample = static_cast<std::uint8_t>(audio.BitsPerSample);
      block.Channels = static_cast<std::uint8_t>(audio.Channels);
      FixedField(block.Reserved, blocks[i], "reserved", what);
    }
    block.Data.assign(audio.Samples.begin(), audio.Samples.end());
  }
  return EncodeVocEntry(parts, sources, what);
}

// Puts the manifest's entry header in front of the data. The header is copied as it stands;
// nothing in it is adapted to the length or content of new data.
TBytes WithEntryHeader(const TManifestEntry& entry, const TBytes& data, const std::string& what) {
  TEntryHeader header{};
  FixedField(header, entry.Fields, "entryHeader", what);
  TBytes bytes(header.size() + data.size());
  std::copy(header.begin(), header.end(), bytes.begin());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return bytes;
}

// Tests by opening the file for reading, so a file that cannot be opened counts as missing.
bool FileExistsNamed(const std::string& path) {
  try {
    TFileStream probe(path, TFileMode::OpenRead);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A song comes from a .xmi file of the entry's name beside the MIDI file when
// there is one, else from the MIDI file written as XMI when it was changed;
// unchanged, it is copied.
std::optional<TBytes> SongFromXmi(const TManifest& manifest, const TManifestEntry& entry, const std::string& folder,
                                  const std::string& what, std::vector<std::string>& notes) {
  const std::string midi = FolderFile(folder, entry.Files.at(0).Name);
  const std::string xmi = ChangeFileExt(midi, ".xmi");
  // The .xmi file wins even when the MIDI file was changed as well; the note tells the user which
  // one was used.
  if (FileExistsNamed(xmi)) {
    notes.push_back(what + ": the music is taken from " + xmi);
    return WithEntryHeader(entry, ReadWholeFile(xmi), what);
  }
  // The empty result tells PackEntry to look for the entry's own bytes instead.
  if (FilesUnchanged(manifest, entry, folder)) return std::nullopt;
  return WithEntryHeader(entry, EncodeXmi(ReadWholeFile(midi), midi), what);
}

std::string EntryWhat(const TManifest& manifest, const TManifestEntry& entry) {
  return "entry " + std::to_string(entry.Index) + " of " + manifest.Archive;
}

}  // namespace

// Codes an entry from its files alone, without asking whether they changed or whether a copy is at
// hand. Original is used for terrain only and may be null. An entry without files is refused
// before its kind is looked at, so even an Empty one raises the exception here; PackEntry deals
// with both cases before it calls this.
std::vector<std::uint8_t> BuildEntryFromFiles(const TManifest& Manifest, const TManifestEntry& Entry,
                                              const std::string& Folder, const std::vector<std::uint8_t>* Original) {
  const std::string what = EntryWhat(Manifest, Entry);
  if (Entry.Files.empty()) throw Exception(what + " has no files to be built from");
  const std::string first = FolderFile(Folder, Entry.Files[0].Name);
  switch (Entry.Kind) {
    case TEntryKind::Empty:
      return {};
    case TEntryKind::Data:
      return ReadWholeFile(first);
    case TEntryKind::SongKeptAsXmi:
      return WithEntryHeader(Entry, ReadWholeFile(first), what);
    case TEntryKind::Song:
      // Reads the MIDI file only. The search for a .xmi file beside it belongs to SongFromXmi, the
      // way PackEntry takes for songs.
      return WithEntryHeader(Entry, EncodeXmi(ReadWholeFile(first), first), what);
    case TEntryKind::Table: {
      const TBytes text = ReadWholeFile(first);
      return ParseRecordListing(std::string(text.begin(), text.end()), first);
    }
    case TEntryKind::Picture:
      return BuildPicture(Entry, Folder, what);
    case TEntryKind::Terrain:
      return BuildTerrain(Entry, Folder, what, Original);
    case TEntryKind::Sound:
      return BuildSound(Entry, Folder, what);
  }
  // Reached only when Kind holds a value that none of the cases names.
  throw Exception(what + ": an entry of an unknown kind");
}

// Decides where the bytes of an entry come from, and the order of the tests matters. Empty entries
// and those without files are settled first, since the later steps need a file; songs follow with
// their own rules; then come unchanged files, and last the coding from changed files or on
// request. How in the result says which way was taken, and PackArchive counts its summary by it.
TPackedEntry PackEntry(const TManifest& Manifest, const TManifestEntry& Entry, const std::string& Folder,
                       bool Reencode, const TSourceBytes& Source, std::vector<std::string>& Notes) {
  const std::string what = EntryWhat(Manifest, Entry);
  if (Entry.Kind == TEntryKind::Empty) return {{}, TPackedHow::Copied};
  // The entry's bytes as they were: kept in the manifest, or read from the source archive.
  auto original = [&]() -> std::optional<TBytes> {
    // The manifest's copy goes before the source archive. Source may be unset, which gives no
    // bytes just as a source that cannot supply the entry does.
    if (Entry.Kept) return *Entry.Kept;
    return Source ? Source(Entry) : std::nullopt;
  };
  // An entry that failed to extract has no files, whatever its kind.
  if (Entry.Files.empty()) {
    if (auto bytes = original()) return {std::move(*bytes), TPackedHow::Copied};
    throw Exception(what + " failed to extract and the manifest keeps no copy of it: pack needs the source archive");
  }
  if (Entry.Kind == TEntryKind::Song) {
    // Reencode plays no part for songs: without a .xmi file, an unchanged MIDI file leads to a
    // copy even when new coding was asked for.
    if (auto bytes = SongFromXmi(Manifest, Entry, Folder, what, Notes)) return {std::move(*bytes), TPackedHow::Encoded};
    if (auto bytes = original()) return {std::move(*bytes), TPackedHow::Copied};
    throw Exception(what + ": the manifest keeps no copy of the song and the source archive is missing");
  }
  const bool unchanged = FilesUnchanged(Manifest, Entry, Folder);
  // The terrain sheet is not read back: only its tiles are.
  if (FilesReadBack(Entry) < Entry.Files.size()) {
    // The sheet is the last of the files. A change to it only adds a note, and packing goes on.
    const TManifestFile& sheet = Entry.Files.back();
    const std::string path = FolderFile(Folder, sheet.Name);
    if (FileChecksumOfVersion(path, Manifest.Version) != sheet.Checksum)
      Notes.push_back(path + " was changed, but the tile sheet is not read back: edit the tile files instead");
  }
  std::optional<TBytes> before;
  if (unchanged && !Reencode) {
    before = original();
    if (before) return {std::move(*before), TPackedHow::Copied};
    // Neither the manifest nor the source has the bytes, so there is no original to hand over, and
    // a terrain pixel gets the lowest code of its colour.
    TBytes bytes = BuildEntryFromFiles(Manifest, Entry, Folder, nullptr);
    // A manifest of version 1 kept the bytes of every entry its files do not give back.
    if (Manifest.Version == 1 && Checksum(bytes) != Entry.Checksum)
      throw Exception(what + ": its unchanged files no longer give the entry's bytes back");
    // For version 1 the checksum above has just shown the bytes to equal the original, so they
    // count as copied. Later versions are not compared here, and the caller is told that the
    // source was missing.
    return {std::move(bytes), Manifest.Version == 1 ? TPackedHow::Copied : TPackedHow::EncodedWithoutSource};
  }
  // Only terrain makes use of the old bytes, to keep the codes of pixels whose colour did not
  // change. It does without them when there are none.
  if (Entry.Kind == TEntryKind::Terrain) before = original();
  TBytes bytes = BuildEntryFromFiles(Manifest, Entry, Folder, before ? &*before : nullptr);
  // An entry coded again must still be recognised as what it was.
  if (Entry.Kind != TEntryKind::Data && !Manifest.Raw) {
    // Comes before the detection, which takes the size as a signed 32-bit number: anything above
    // 0x7FFFFFFF would not fit.
    if (bytes.size() > static_cast<std::size_t>(LargestEntry))
      throw Exception(what + " would be larger than an archive entry can be");
    // The detection runs on the new bytes with the entry's archive name and index, and its tag
    // must equal the manifest's. Plain data and raw manifests skip this, and songs and copied
    // entries have returned before it.
    const std::string tag = DetectKindTag(bytes, static_cast<std::int32_t>(bytes.size()), Manifest.Archive, Entry.Index);
    if (tag != Entry.Tag)
      throw Exception(what + " as coded from its files would be read back as a \"" + tag + "\" entry, not \"" +
                      Entry.Tag + "\"");
  }
  return {std::move(bytes), TPackedHow::Encoded};
}
