// What lbxtool tells about one entry: where it lies, what it holds and the
// names of the files that velmark writes of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/EntryPlan.h"

class TLBXFileContents;

struct TPictureFacts {
  unsigned Width = 0, Height = 0, Frames = 0;
  bool OwnPalette = false;
};

struct TTableFacts {
  unsigned Records = 0, RecordSize = 0;
};

struct TSoundBlockFacts {
  bool Sound = false;               // a sound block (a WAV file), else a text block
  std::uint32_t SampleRate = 0;     // sound blocks
  unsigned Bits = 0, Channels = 0;  // sound blocks
  std::uint32_t Bytes = 0;          // sample or text bytes
};

struct TEntryFacts {
  std::int32_t Index = 0;
  std::int32_t Offset = 0;
  std::int32_t Size = 0;
  std::string Tag;                   // the kind tag: ".zun", ".zungfx" ...
  std::string Kind;                  // the kind as listed: "data", "picture" ... (ListedKindName)
  std::vector<std::string> Outputs;  // file names, without a folder, in the order written
  std::optional<TPictureFacts> Picture;
  std::optional<TTableFacts> Table;
  std::optional<std::vector<TSoundBlockFacts>> SoundBlocks;
  std::optional<std::int32_t> TerrainTiles;
  std::string Error;                 // why the entry cannot be converted ("" when it can)
};

// Reads the entry's headers (never its whole content twice) to tell its facts.
// A damaged entry gets its Error set, with the outputs known up to the fault.
// The outputs are those extract writes with Options.
TEntryFacts DescribeEntry(const TLBXFileContents& Entry, std::int32_t Index, const TPlanOptions& Options = {});
