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

#include "Commands.h"
#include "EntryFacts.h"
#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/RecordTable.h"
#include "media/GalleryPage.h"
#include "media/PictureGif.h"
#include "media/SongAudio.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

const std::string GalleryUsage =
    "usage: lbxtool gallery ARCHIVE... -o DIR [-j N] [--frame-ms N] [--soundfont FILE]\n"
    "\n"
    "Extracts the archives into DIR with PNG frames, an animated GIF and a sprite\n"
    "sheet of each picture and each song rendered as Ogg Vorbis audio, and writes\n"
    "DIR/index.html: one page that shows every entry, for any browser, with no\n"
    "network and no script. A failed entry is shown with its message.\n"
    "\n"
    "  -o, --output DIR      the gallery's folder (made when missing); required\n"
    "  -j, --jobs N          convert on N threads (default: every core)\n"
    "  --frame-ms N          the pictures' animation: N milliseconds a frame (default 100)\n"
    "  --soundfont FILE      the General MIDI sound font for the songs\n"
    "                        (default " + DefaultSoundFont + ")\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 all shown, 1 an entry or archive failed (the page is written), 2 usage error.\n";

// The records a table card shows; the listing file has them all.
constexpr std::size_t ShownRecords = 200;
// The bytes of a text block a sound card shows.
constexpr std::size_t ShownTextBytes = 16 * 1024;

struct TGalleryOptions {
  std::vector<std::string> Archives;
  std::string Folder;
  std::vector<std::string> ExtractArgs;  // what extract is given besides the archives
};

TGalleryOptions ParseGalleryArgs(const std::vector<std::string>& args) {
  TGalleryOptions options;
  TArgReader reader(args);
  while (reader.NextOption()) {
    std::string value;
    if (reader.Value("-o", "--output", value)) {
      if (value.empty()) throw EUsageError("-o needs a folder");
      options.Folder = value;
    } else if (reader.Value("-j", "--jobs", value)) {  // these go on to extract, which checks them
      options.ExtractArgs.insert(options.ExtractArgs.end(), {"-j", value});
    } else if (reader.Value("--frame-ms", "--frame-ms", value)) {
      options.ExtractArgs.insert(options.ExtractArgs.end(), {"--frame-ms", value});
    } else if (reader.Value("--soundfont", "--soundfont", value)) {
      options.ExtractArgs.insert(options.ExtractArgs.end(), {"--soundfont", value});
    } else {
      reader.Unknown();
    }
  }
  options.Archives = reader.Operands();
  if (options.Archives.empty()) throw EUsageError("no archive named");
  if (options.Folder.empty()) throw EUsageError("-o DIR is required: the folder the gallery goes to");
  return options;
}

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
    const std::size_t at = 4 + r * header.RecordSize;
    if (at + header.RecordSize > bytes.size()) break;
    card.Records.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), header.RecordSize);
  }
}

TGalleryEntry Card(const TLBXFileContents& entry, std::int32_t index, const TPlanOptions& planOptions,
                   const std::string& folder) {
  const TEntryFacts facts = DescribeEntry(entry, index);
  const TOutputPlan plan = PlanOutputs(entry, planOptions);
  TGalleryEntry card;
  card.Index = index;
  card.Kind = facts.Kind;
  card.Facts = Facts(facts);
  card.Error = facts.Error.empty() ? plan.Error : facts.Error;
  if (facts.Picture) card.Width = facts.Picture->Width, card.Height = facts.Picture->Height;
  bool missing = false;
  for (const TPlannedFile& file : plan.Files) {
    if (!std::filesystem::is_regular_file(folder + file.Name)) {
      missing = true;
      continue;
    }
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
  if (missing && card.Error.empty()) card.Error = "Not every file of this entry could be written; see the messages of the run.";
  return card;
}

TGalleryArchive DescribeArchive(const std::string& archiveName, const TPlanOptions& planOptions,
                                const std::string& folder) {
  TGalleryArchive section;
  section.Name = ExtractFileName(archiveName);
  try {
    TLBXFile archive(archiveName);
    archive.ReadDirectory(true);
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
      const TLBXFileContents& entry = *archive.Items(i);
      if (entry.Size <= 0) continue;
      section.Entries.push_back(Card(entry, i, planOptions, folder));
    }
  } catch (const std::exception& unread) {
    section.Error = unread.what();
  }
  return section;
}

}  // namespace

int RunGallery(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, GalleryUsage)) return ExitSuccess;
  const TGalleryOptions options = ParseGalleryArgs(Args);

  TPlanOptions planOptions;
  planOptions.Images = TFileFormat::Png;
  planOptions.Sheet = true;
  planOptions.Gif = PictureGifAvailable();
  planOptions.Audio = SongAudioAvailable();

  std::vector<std::string> extractArgs = {"--png", "--sheet", "--keep-going", "-o", options.Folder};
  if (planOptions.Gif) extractArgs.push_back("--gif");
  if (planOptions.Audio) extractArgs.push_back("--audio");
  extractArgs.insert(extractArgs.end(), options.ExtractArgs.begin(), options.ExtractArgs.end());
  extractArgs.push_back("--");
  extractArgs.insert(extractArgs.end(), options.Archives.begin(), options.Archives.end());
  const int extracted = RunExtract(extractArgs);
  if (extracted == ExitUsage) return ExitUsage;
  if (!std::filesystem::is_directory(options.Folder)) return ExitFailure;

  const std::string folder = options.Folder.back() == '/' ? options.Folder : options.Folder + "/";
  std::vector<TGalleryArchive> sections;
  for (const std::string& archive : options.Archives) sections.push_back(DescribeArchive(archive, planOptions, folder));
  TOutputFile page(folder + "index.html");
  WriteGalleryPage(page.Sink(), sections);
  page.Close();
  TOutputFile style(folder + GalleryStyleName);
  WriteGalleryStyle(style.Sink());
  style.Close();
  return extracted;
}
