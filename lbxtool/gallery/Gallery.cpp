// lbxtool gallery: the archives extracted into one folder with every output a
// person looks at (PNG frames, the animated GIF and the sprite sheet of each
// picture, songs as audio), and one static page, index.html, that shows them.
// The page is made from the entry model's output plans: it links the files the
// plan names and extract wrote, and tells the facts that list tells.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/RecordTable.h"
#include "gallery/Gallery.h"
#include "gallery/GalleryPage.h"
#include "list/EntryFacts.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

// The records a table card shows; the listing file has them all.
constexpr std::size_t ShownRecords = 200;
// The bytes of a text block a sound card shows.
constexpr std::size_t ShownTextBytes = 16 * 1024;

std::string ReadSome(const std::string& path, std::size_t most) {
  TFileStream file(path, TFileMode::OpenRead);
  std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), static_cast<std::int64_t>(most))), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// A text block's text ends at its first zero byte.
std::string TextUpToZero(std::string bytes) {
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  return bytes;
}

std::vector<std::string> Facts(const TEntryFacts& facts) {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(facts.Size) + " bytes at offset " + std::to_string(facts.Offset));
  if (facts.Picture) {
    lines.push_back(std::to_string(facts.Picture->Width) + " x " + std::to_string(facts.Picture->Height) + " pixels, " +
                    std::to_string(facts.Picture->Frames) + (facts.Picture->Frames == 1 ? " frame" : " frames"));
    lines.push_back(facts.Picture->OwnPalette ? "colours of its own" : "the built-in colours");
  }
  if (facts.Table)
    lines.push_back(std::to_string(facts.Table->Records) + " records of " + std::to_string(facts.Table->RecordSize) +
                    " bytes");
  if (facts.TerrainTiles) lines.push_back(std::to_string(*facts.TerrainTiles) + " tiles");
  if (facts.SoundBlocks)
    for (const TSoundBlockFacts& block : *facts.SoundBlocks)
      lines.push_back(block.Sound ? "sound: " + std::to_string(block.Bytes) + " bytes at " +
                                        std::to_string(block.SampleRate) + " Hz, " + std::to_string(block.Bits) + "-bit"
                                  : "text: " + std::to_string(block.Bytes) + " bytes");
  return lines;
}

// The records of a table entry, at most ShownRecords of them.
void ReadRecords(const TLBXFileContents& entry, TGalleryEntry& card) {
  const std::span<const std::uint8_t> bytes = entry.Bytes();
  const TRecordTableHeader header = DecodeRecordTableHeader(bytes);
  card.RecordCount = header.RecordCount;
  for (std::size_t r = 0; r < header.RecordCount && r < ShownRecords; ++r) {
    const std::size_t at = RecordTableHeaderSize + r * header.RecordSize;
    if (at + header.RecordSize > bytes.size()) break;
    card.Records.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), header.RecordSize);
  }
}

// The card of an entry, with the files extract wrote of it; an entry that
// failed shows its message and no files.
TGalleryEntry Card(const TLBXFileContents& entry, std::int32_t index, const TEntryResult& extracted,
                   const std::string& folder) {
  const TEntryFacts facts = DescribeEntry(entry, index);
  const TOutputPlan& plan = extracted.Plan;
  TGalleryEntry card;
  card.Index = index;
  card.Kind = facts.Kind;
  card.Facts = Facts(facts);
  card.Error = !facts.Error.empty() ? facts.Error : !plan.Error.empty() ? plan.Error : extracted.Error;
  if (facts.Picture) card.Width = facts.Picture->Width, card.Height = facts.Picture->Height;
  const bool written = extracted.Outcome == TEntryOutcome::Written;
  for (const TPlannedFile& file : plan.Files) {
    if (!written) break;
    switch (file.Format) {
      case TFileFormat::Gif: card.Animation = file.Name; continue;
      case TFileFormat::SheetPng: card.Sheet = file.Name; continue;
      case TFileFormat::SheetJson: card.SheetData = file.Name; continue;
      case TFileFormat::Ogg: card.SongAudio = file.Name; continue;
      case TFileFormat::Midi:
      case TFileFormat::Xmi: card.Midi = file.Name; continue;
      case TFileFormat::Wav: card.Sound.push_back({false, file.Name, ""}); continue;
      case TFileFormat::Text:
        card.Sound.push_back({true, "", TextUpToZero(ReadSome(folder + file.Name, ShownTextBytes))});
        continue;
      default: break;
    }
    switch (file.Role) {
      case TFileRole::Frame: card.Frames.push_back(file.Name); break;
      case TFileRole::Tile: card.Tiles.push_back(file.Name); break;
      case TFileRole::Sheet: card.TerrainSheet = file.Name; break;
      default: card.Files.push_back(file.Name); break;
    }
  }
  if (plan.Kind == TEntryKind::Picture && card.Animation.empty() && !card.Frames.empty())
    card.Animation = card.Frames.back();
  if (plan.Kind == TEntryKind::Table && card.Error.empty()) {
    try {
      ReadRecords(entry, card);
    } catch (const std::exception& damaged) {
      card.Error = damaged.what();
    }
  }
  if (!written && card.Error.empty()) card.Error = "Not every file of this entry could be written; see the messages of the run.";
  return card;
}

TGalleryArchive Section(const std::string& archiveName, const TArchiveResult& extracted, const std::string& folder) {
  TGalleryArchive section;
  section.Name = ExtractFileName(archiveName);
  section.Error = extracted.Error;
  if (!section.Error.empty()) return section;
  try {
    TLBXFile archive(archiveName);
    archive.ReadDirectory(true);
    for (std::int32_t i = 0; i < archive.Count() && static_cast<std::size_t>(i) < extracted.Entries.size(); ++i) {
      const TLBXFileContents& entry = *archive.Items(i);
      if (entry.Size <= 0) continue;
      section.Entries.push_back(Card(entry, i, extracted.Entries[static_cast<std::size_t>(i)], folder));
    }
  } catch (const std::exception& unread) {
    section.Error = unread.what();
  }
  return section;
}

}  // namespace

TExtractResult MakeGallery(const TGalleryPlan& Plan) {
  const TExtractResult extracted = Extract(Plan.Extract);
  std::vector<TGalleryArchive> sections;
  for (std::size_t i = 0; i < Plan.Extract.Archives.size(); ++i)
    sections.push_back(Section(Plan.Extract.Archives[i], extracted.Archives.at(i), Plan.Folder));
  TOutputFile page(Plan.Folder + "index.html");
  WriteGalleryPage(page.Sink(), sections);
  page.Close();
  TOutputFile style(Plan.Folder + GalleryStyleName);
  WriteGalleryStyle(style.Sink());
  style.Close();
  return extracted;
}
