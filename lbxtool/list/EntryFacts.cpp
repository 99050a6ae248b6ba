/*
 * Collects what a listing tells about one entry. DescribeEntry takes position, tag and planned
 * outputs first, then uses the planned kind to run at most one decoder, which fills its own
 * optional field. A failure while decoding ends up as text in Error, next to the facts already
 * gathered.
 */
#include "list/EntryFacts.h"

#include <algorithm>
#include <exception>

#include "archive/LBXClasses.h"
#include "format/EntryHeader.h"
#include "format/Picture.h"
#include "format/RecordTable.h"
#include "format/Terrain.h"
#include "format/Voc.h"
#include "platform/Paths.h"

namespace {

void DescribePicture(const TLBXFileContents& entry, TEntryFacts& facts) {
  const TPicture picture = DecodePicture(entry.BytesOnward());
  // Set only after decoding has succeeded, so a damaged picture leaves the field empty rather than
  // half filled.
  facts.Picture = TPictureFacts{picture.Width, picture.Height, picture.FrameCount, picture.HasOwnPalette()};
}

void DescribeTable(const TLBXFileContents& entry, TEntryFacts& facts) {
  const TRecordTableHeader header = DecodeRecordTableHeader(entry.Bytes());
  facts.Table = TTableFacts{header.RecordCount, header.RecordSize};
}

void DescribeSound(const TLBXFileContents& entry, TEntryFacts& facts) {
  const std::span<const std::uint8_t> onward = entry.BytesOnward();
  TVocReader voc(BehindEntryHeader(onward));
  // Made before the first block is read: a sound without blocks gets an empty list, and blocks
  // read before a fault stay in it.
  facts.SoundBlocks.emplace();
  TVocBlock block;
  while (voc.Next(block)) {
    const bool sound = block.Kind == TVocBlockKind::Sound;
    TSoundBlockFacts blockFacts;
    blockFacts.Sound = sound;
    blockFacts.Bytes = block.Length;
    // Text blocks keep zeros in the format fields, so readers must look at Sound first.
    if (sound) {
      blockFacts.SampleRate = block.Format.SampleRate;
      blockFacts.Bits = block.Format.BitsPerSample;
      blockFacts.Channels = block.Format.Channels;
    }
    facts.SoundBlocks->push_back(blockFacts);
  }
}

}  // namespace

TEntryFacts DescribeEntry(const TLBXFileContents& Entry, std::int32_t Index, const TPlanOptions& Options) {
  TEntryFacts facts;
  facts.Index = Index;
  facts.Offset = Entry.Offset;
  facts.Size = Entry.Size;
  facts.Tag = ExtractFileExt(Entry.FileName);
  // The files velmark writes, known up to a damaged header: nothing for an entry of no bytes.
  const TOutputPlan plan = PlanOutputs(Entry, Options);
  facts.Kind = ListedKindName(plan.Kind);
  facts.Outputs = plan.Names();
  facts.Error = plan.Error;
  // Only decoding is guarded; an exception from the planning above goes on to the caller.
  try {
    if (plan.Kind == TEntryKind::Picture) {
      DescribePicture(Entry, facts);
    } else if (plan.Kind == TEntryKind::Terrain) {
      facts.TerrainTiles = TerrainTileCount(Entry.Size);
    } else if (plan.Kind == TEntryKind::Table) {
      DescribeTable(Entry, facts);
    } else if (plan.Kind == TEntryKind::Sound) {
      DescribeSound(Entry, facts);
    }
  } catch (const std::exception& failure) {
    // An error from the plan came first and is kept; the decoder's message only fills an empty
    // one.
    if (facts.Error.empty()) facts.Error = failure.what();
  }
  return facts;
}
