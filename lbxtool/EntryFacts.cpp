/*
 * Works out what an archive entry holds and which output file names belong to it. DescribeEntry
 * derives the kind from the tag and passes the entry to the helper for that kind, which decodes
 * it, fills its own part of the facts and appends to Outputs. A decoding failure ends up as text
 * in Error instead of reaching the caller.
 */
#include "EntryFacts.h"

#include <algorithm>
#include <exception>

#include "archive/LBXClasses.h"
#include "format/Picture.h"
#include "format/RecordTable.h"
#include "format/StringUtils.h"
#include "format/Terrain.h"
#include "format/Voc.h"
#include "platform/Paths.h"

namespace {

constexpr std::size_t EntryHeaderSize = 16;

void DescribePicture(const TLBXFileContents& entry, const std::string& name, TEntryFacts& facts) {
  const TPicture picture = DecodePicture(entry.BytesOnward());
  facts.Picture = TPictureFacts{picture.Width, picture.Height, picture.FrameCount, picture.HasOwnPalette()};
  for (unsigned i = 0; i < picture.FrameCount; ++i) facts.Outputs.push_back(PieceFileName(name, i, 3, ".bmp"));
}

void DescribeTerrain(const TLBXFileContents& entry, const std::string& name, TEntryFacts& facts) {
  const std::int32_t tiles = TerrainTileCount(entry.Size);
  facts.TerrainTiles = tiles;
  // Tiles come first and the sheet last, so a count of zero leaves the sheet alone.
  for (std::int32_t n = 0; n < tiles; ++n) facts.Outputs.push_back(PieceFileName(name, n, 4, ".bmp"));
  facts.Outputs.push_back(ChangeFileExt(name, ".bmp"));
}

void DescribeTable(const TLBXFileContents& entry, const std::string& name, TEntryFacts& facts) {
  const TRecordTableHeader header = DecodeRecordTableHeader(entry.Bytes());
  facts.Table = TTableFacts{header.RecordCount, header.RecordSize};
  facts.Outputs.push_back(name);
}

void DescribeSound(const TLBXFileContents& entry, const std::string& name, TEntryFacts& facts) {
  const std::span<const std::uint8_t> onward = entry.BytesOnward();
  // subspan must not start past the end, so an entry view of 10 bytes skips 10 rather than 16 and
  // leaves the reader nothing.
  TVocReader voc(onward.subspan(std::min(EntryHeaderSize, onward.size())));
  // Set before the walk, so a sound without blocks reports an empty list rather than no list.
  facts.SoundBlocks.emplace();
  TVocBlock block;
  // The number counts blocks of every kind, so a sound, a text and a sound give 0 as .wav, 1 as
  // .txt and 2 as .wav.
  for (int number = 0; voc.Next(block); ++number) {
    const bool sound = block.Kind == TVocBlockKind::Sound;
    TSoundBlockFacts blockFacts;
    blockFacts.Sound = sound;
    blockFacts.Bytes = block.Length;
    if (sound) {
      blockFacts.SampleRate = block.Format.SampleRate;
      blockFacts.Bits = block.Format.BitsPerSample;
      blockFacts.Channels = block.Format.Channels;
    }
    facts.SoundBlocks->push_back(blockFacts);
    facts.Outputs.push_back(PieceFileName(name, number, 3, sound ? ".wav" : ".txt"));
  }
}

}  // namespace

// The match is exact and case-sensitive; a tag not listed counts as plain data.
std::string KindOfTag(const std::string& Tag) {
  if (Tag == ".zungfx") return "picture";
  if (Tag == ".zunterraingfx") return "terrain";
  if (Tag == ".zundata") return "table";
  if (Tag == ".voc") return "sound";
  if (Tag == ".xmi") return "music";
  return "data";
}

TEntryFacts DescribeEntry(const TLBXFileContents& Entry, std::int32_t Index) {
  TEntryFacts facts;
  facts.Index = Index;
  facts.Offset = Entry.Offset;
  facts.Size = Entry.Size;
  facts.Tag = ExtractFileExt(Entry.FileName);
  facts.Kind = KindOfTag(facts.Tag);
  const std::string name = ExtractFileName(Entry.FileName);
  // Velmark writes nothing at all for an entry of no bytes.
  if (Entry.Size <= 0) return facts;
  // Whatever was stored before a throw stays in facts, so an entry with Error set can still list
  // some outputs.
  try {
    if (facts.Kind == "picture") {
      DescribePicture(Entry, name, facts);
    } else if (facts.Kind == "terrain") {
      DescribeTerrain(Entry, name, facts);
    } else if (facts.Kind == "table") {
      DescribeTable(Entry, name, facts);
    } else if (facts.Kind == "sound") {
      DescribeSound(Entry, name, facts);
    } else if (facts.Kind == "music") {
      facts.Outputs.push_back(IsExemptMusic(name) ? name : ChangeFileExt(name, ".mid"));
    } else {
      facts.Outputs.push_back(name);
    }
  } catch (const std::exception& failure) {
    facts.Error = failure.what();
  }
  return facts;
}
