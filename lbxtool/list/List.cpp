// lbxtool list: one line per entry, or one JSON document for scripts.
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "list/EntryFacts.h"
#include "list/List.h"
#include "archive/LBXClasses.h"

namespace {

// The ordered type writes keys in the order they are set here. Facts an entry lacks leave out
// their key altogether, so scripts must test for "picture", "table", "terrain", "sound" and
// "error".
nlohmann::ordered_json EntryJson(const TEntryFacts& facts) {
  nlohmann::ordered_json entry;
  entry["index"] = facts.Index;
  entry["offset"] = facts.Offset;
  entry["size"] = facts.Size;
  entry["kind"] = facts.Kind;
  entry["tag"] = facts.Tag;
  entry["outputs"] = facts.Outputs;
  if (facts.Picture)
    entry["picture"] = {{"width", facts.Picture->Width},
                        {"height", facts.Picture->Height},
                        {"frames", facts.Picture->Frames},
                        {"own_palette", facts.Picture->OwnPalette}};
  if (facts.Table) entry["table"] = {{"records", facts.Table->Records}, {"record_size", facts.Table->RecordSize}};
  // The double braces matter: a list of key and value pairs becomes an object, whereas {"tiles",
  // n} alone would become an array of two.
  if (facts.TerrainTiles) entry["terrain"] = {{"tiles", *facts.TerrainTiles}};
  if (facts.SoundBlocks) {
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (const TSoundBlockFacts& block : *facts.SoundBlocks) {
      nlohmann::ordered_json b;
      b["type"] = block.Sound ? "sound" : "text";
      b["bytes"] = block.Bytes;
      // Text blocks get no rate, bits or channels, as these would only be zeros.
      if (block.Sound) {
        b["rate"] = block.SampleRate;
        b["bits"] = block.Bits;
        b["channels"] = block.Channels;
      }
      blocks.push_back(b);
    }
    entry["sound"] = {{"blocks", blocks}};
  }
  if (!facts.Error.empty()) entry["error"] = facts.Error;
  return entry;
}

// "A.bmp" / "A.bmp B.bmp" / "A.bmp .. Z.bmp (40 files)"
std::string OutputsText(const std::vector<std::string>& outputs) {
  // The dash keeps the column from being empty. Three or more names shrink to the first, the last
  // and the count, which relies on the names being in the order written.
  if (outputs.empty()) return "-";
  if (outputs.size() == 1) return outputs[0];
  if (outputs.size() == 2) return outputs[0] + " " + outputs[1];
  return outputs.front() + " .. " + outputs.back() + " (" + std::to_string(outputs.size()) + " files)";
}

// Each kind of fact assigns text and does not append, which works because DescribeEntry fills at
// most one of them. A picture may read "48x32, 8 frames, own palette".
std::string DetailsText(const TEntryFacts& facts) {
  std::string text;
  if (facts.Picture)
    text = std::to_string(facts.Picture->Width) + "x" + std::to_string(facts.Picture->Height) + ", " +
           std::to_string(facts.Picture->Frames) + (facts.Picture->Frames == 1 ? " frame" : " frames") +
           (facts.Picture->OwnPalette ? ", own palette" : "");
  if (facts.Table)
    text = std::to_string(facts.Table->Records) + " records of " + std::to_string(facts.Table->RecordSize) + " bytes";
  if (facts.TerrainTiles) text = std::to_string(*facts.TerrainTiles) + " tiles";
  if (facts.SoundBlocks) {
    text = std::to_string(facts.SoundBlocks->size()) + (facts.SoundBlocks->size() == 1 ? " block" : " blocks");
    std::string rates;
    // Adds one rate per sound block, repeats included: two sounds at 8000 around a text give "3
    // blocks, rates 8000 8000 Hz".
    for (const TSoundBlockFacts& block : *facts.SoundBlocks)
      if (block.Sound) rates += (rates.empty() ? "" : " ") + std::to_string(block.SampleRate);
    if (!rates.empty()) text += ", rates " + rates + " Hz";
  }
  // Appended last, so facts found before the fault stay visible. The std::string is needed because
  // two character pointers cannot be added.
  if (!facts.Error.empty()) text += (text.empty() ? "" : ", ") + std::string("damaged: ") + facts.Error;
  return text;
}

void PrintText(const std::string& archiveName, const std::vector<TEntryFacts>& entries) {
  std::printf("%s: %zu entries\n", archiveName.c_str(), entries.size());
  for (const TEntryFacts& facts : entries) {
    const std::string details = DetailsText(facts);
    // The widths are minimums that line up the columns; longer values push the rest to the right
    // and are not cut. The two spaces before the details are left out when there are none.
    std::printf("%5d  offset %10d  size %10d  %-7s  %s%s%s\n", facts.Index, facts.Offset, facts.Size,
                facts.Kind.c_str(), OutputsText(facts.Outputs).c_str(), details.empty() ? "" : "  ",
                details.c_str());
  }
}

}  // namespace

bool ListArchives(const TListPlan& Plan) {
  bool allRead = true;
  nlohmann::ordered_json archives = nlohmann::ordered_json::array();
  for (const std::string& archiveName : Plan.Archives) {
    // Facts are gathered for the whole archive before anything is output, so a failure halfway
    // lists none of its entries, in either format.
    std::vector<TEntryFacts> entries;
    try {
      TLBXFile archive(archiveName);
      archive.ReadDirectory(!Plan.Outputs.Raw);
      for (std::int32_t i = 0; i < archive.Count(); ++i) entries.push_back(DescribeEntry(*archive.Items(i), i, Plan.Outputs));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "lbxtool list: %s: %s\n", archiveName.c_str(), failure.what());
      // Remembered for the return value, while the loop goes on with the next archive.
      allRead = false;
      continue;
    }
    if (Plan.Json) {
      nlohmann::ordered_json archive;
      archive["archive"] = archiveName;
      archive["entries"] = nlohmann::ordered_json::array();
      for (const TEntryFacts& facts : entries) archive["entries"].push_back(EntryJson(facts));
      // Added to the array for now; the JSON is printed once after the loop, so that standard
      // output holds a single document.
      archives.push_back(std::move(archive));
    } else {
      PrintText(archiveName, entries);
    }
  }
  // Printed even when no archive could be read; "archives" is then an empty array and the output
  // still parses.
  if (Plan.Json) {
    nlohmann::ordered_json document;
    document["archives"] = std::move(archives);
    // Archive names are the user's bytes: anything not UTF-8 is replaced, never refused.
    std::puts(document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  }
  return allRead;
}
