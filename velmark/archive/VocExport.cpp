// Sound entries: the entry header (format/EntryHeader.h), then a VOC split into WAV and text
// files, one per block, numbered in block order.
#include <algorithm>

#include "archive/FileUtils.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/EntryHeader.h"
#include "format/Voc.h"

namespace {

// Writes a block's bytes. Where the archive ends before the block does, the
// whole copy pieces that are there are written and the read error raised, as a
// copy piece by piece would leave it.
void WriteBlockData(TOutputFile& output, const TVocBlock& block) {
  if (block.Data.size() < block.Length) {
    const std::size_t whole = block.Data.size() - block.Data.size() % static_cast<std::size_t>(CopyChunkSize);
    output.Sink().Write(block.Data.first(whole));
    output.Close();
    throw EReadError("Stream read error");
  }
  output.Sink().Write(block.Data);
  output.Close();
}

}  // namespace

void TLBXFileContents::SaveVocAsWav(const TOutputPlan& Plan, const std::string& Folder) {
  // The VOC runs on to its terminator, which may lie beyond the entry.
  const std::span<const std::uint8_t> onward = BytesOnward();
  TVocReader voc(BehindEntryHeader(onward));
  // An entry whose VOC signature does not match simply yields no files. The
  // plan walked the same blocks: its files are theirs, in order.
  TVocBlock block;
  for (std::size_t number = 0; voc.Next(block); ++number) {
    const bool sound = block.Kind == TVocBlockKind::Sound;
    TOutputFile output(Folder + Plan.Files.at(number).Name);
    if (sound) WriteWavHeader(output.Sink(), block.Format, block.Length);
    WriteBlockData(output, block);
  }
}
