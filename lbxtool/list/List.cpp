// lbxtool list: one line per entry, or one JSON document for scripts.
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Commands.h"
#include "EntryFacts.h"
#include "archive/LBXClasses.h"

namespace {

const std::string ListUsage =
    "usage: lbxtool list ARCHIVE... [--json] [--raw] [--png] [--gif] [--sheet] [--audio]\n"
    "\n"
    "Shows every entry of each archive: its index, offset, size and kind, the files\n"
    "velmark writes of it (names without a folder), and what it holds: a picture's\n"
    "size, frames and own palette, a table's records, a sound's blocks and rates.\n"
    "\n"
    "  --json   one JSON document with the same facts (fields described in the README)\n"
    "  --raw    every entry as unrecognised data, as velmark /raw and extract --raw see it\n"
    "  --png, --gif, --sheet, --audio\n"
    "           the files extract writes with these options\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 listed, 1 an archive could not be read, 2 usage error.\n";

struct TListOptions {
  std::vector<std::string> Archives;
  bool Json = false;
  bool Raw = false;
  TPlanOptions Plan;  // the extract options the listed files follow
};

TListOptions ParseListArgs(const std::vector<std::string>& args) {
  TListOptions options;
  TArgReader reader(args);
  while (reader.NextOption()) {
    if (reader.Flag("--json")) {
      options.Json = true;
    } else if (reader.Flag("--raw")) {
      options.Raw = true;
    } else if (reader.Flag("--png")) {
      options.Plan.Images = TFileFormat::Png;
    } else if (reader.Flag("--gif")) {
      options.Plan.Gif = true;
    } else if (reader.Flag("--sheet")) {
      options.Plan.Sheet = true;
    } else if (reader.Flag("--audio")) {
      options.Plan.Audio = true;
    } else {
      reader.Unknown();
    }
  }
  options.Archives = reader.Operands();
  if (options.Archives.empty()) throw EUsageError("no archive named");
  return options;
}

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
  if (facts.TerrainTiles) entry["terrain"] = {{"tiles", *facts.TerrainTiles}};
  if (facts.SoundBlocks) {
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (const TSoundBlockFacts& block : *facts.SoundBlocks) {
      nlohmann::ordered_json b;
      b["type"] = block.Sound ? "sound" : "text";
      b["bytes"] = block.Bytes;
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
  if (outputs.empty()) return "-";
  if (outputs.size() == 1) return outputs[0];
  if (outputs.size() == 2) return outputs[0] + " " + outputs[1];
  return outputs.front() + " .. " + outputs.back() + " (" + std::to_string(outputs.size()) + " files)";
}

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
    for (const TSoundBlockFacts& block : *facts.SoundBlocks)
      if (block.Sound) rates += (rates.empty() ? "" : " ") + std::to_string(block.SampleRate);
    if (!rates.empty()) text += ", rates " + rates + " Hz";
  }
  if (!facts.Error.empty()) text += (text.empty() ? "" : ", ") + std::string("damaged: ") + facts.Error;
  return text;
}

void PrintText(const std::string& archiveName, const std::vector<TEntryFacts>& entries) {
  std::printf("%s: %zu entries\n", archiveName.c_str(), entries.size());
  for (const TEntryFacts& facts : entries) {
    const std::string details = DetailsText(facts);
    std::printf("%5d  offset %10d  size %10d  %-7s  %s%s%s\n", facts.Index, facts.Offset, facts.Size,
                facts.Kind.c_str(), OutputsText(facts.Outputs).c_str(), details.empty() ? "" : "  ",
                details.c_str());
  }
}

}  // namespace

int RunList(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, ListUsage)) return ExitSuccess;
  const TListOptions options = ParseListArgs(Args);

  int status = ExitSuccess;
  nlohmann::ordered_json archives = nlohmann::ordered_json::array();
  for (const std::string& archiveName : options.Archives) {
    std::vector<TEntryFacts> entries;
    try {
      TLBXFile archive(archiveName);
      archive.ReadDirectory(!options.Raw);
      for (std::int32_t i = 0; i < archive.Count(); ++i) entries.push_back(DescribeEntry(*archive.Items(i), i, options.Plan));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "lbxtool list: %s: %s\n", archiveName.c_str(), failure.what());
      status = ExitFailure;
      continue;
    }
    if (options.Json) {
      nlohmann::ordered_json archive;
      archive["archive"] = archiveName;
      archive["entries"] = nlohmann::ordered_json::array();
      for (const TEntryFacts& facts : entries) archive["entries"].push_back(EntryJson(facts));
      archives.push_back(std::move(archive));
    } else {
      PrintText(archiveName, entries);
    }
  }
  if (options.Json) {
    nlohmann::ordered_json document;
    document["archives"] = std::move(archives);
    // Archive names are the user's bytes: anything not UTF-8 is replaced, never refused.
    std::puts(document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  }
  return status;
}
