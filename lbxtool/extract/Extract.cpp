// lbxtool extract: every entry's files, as velmark writes them, into a folder of
// the user's choice, entries converted on several threads at once.
//
// Threads share one archive object. Its view of the file is made before they
// start; the entries that still read through the archive's one stream take
// turns, and so do terrain entries, whose sheet labels go through the one text
// engine of the process. Each song converts in a scratch folder of its own.
// Every output name is the entry's name (the archive's base name, its index and
// kind), put into the output folder: nothing in the archive names a file.
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "ManifestDescribe.h"
#include "OutputFolders.h"
#include "MediaExport.h"
#include "PicturePng.h"
#include "Progress.h"
#include "ScratchFolder.h"
#include "archive/LBXClasses.h"
#include "format/Bmp.h"
#include "format/Png.h"
#include "platform/Console.h"
#include "platform/Paths.h"

namespace {

const std::string ExtractUsage =
    "usage: lbxtool extract ARCHIVE... [-o DIR [--per-archive]] [--raw] [--png] [-j N] [--keep-going]\n"
    "                      [--gif] [--sheet] [--frame-ms N] [--audio] [--soundfont FILE]\n"
    "\n"
    "Writes every entry of each archive to files of its own, converted as velmark\n"
    "converts them and byte for byte the same.\n"
    "\n"
    "  -o, --output DIR   write into DIR (made when missing); default: next to each archive\n"
    "  --raw              copy every entry unchanged, recognising nothing\n"
    "  --png              pictures as indexed PNG frames, the background transparent;\n"
    "                     terrain tiles and sheet as PNG\n"
    "  -j, --jobs N       convert on N threads (default: every core)\n"
    "  --keep-going       report a failed entry and go on with the rest\n"
    "  --per-archive      with -o: each archive into a folder of its own there, named after it\n" +
    MediaUsage +
    "  --help, --version\n"
    "\n"
    "Exit status: 0 all written, 1 something failed, 2 usage error.\n";

struct TExtractOptions {
  std::vector<std::string> Archives;
  std::string OutputFolder;  // "" for next to each archive
  bool Raw = false;
  bool Png = false;
  bool KeepGoing = false;
  bool PerArchive = false;  // a folder for each archive under OutputFolder
  unsigned Jobs = 1;
  TMediaOptions Media;  // the views: GIF, sprite sheet, audio
};

unsigned ParseJobs(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsageError("-j needs a number of threads from 1 to 1024, not '" + text + "'");
  const unsigned jobs = static_cast<unsigned>(std::stoul(text));
  if (jobs < 1 || jobs > 1024) throw EUsageError("-j needs a number of threads from 1 to 1024, not '" + text + "'");
  return jobs;
}

TExtractOptions ParseExtractArgs(const std::vector<std::string>& args) {
  TExtractOptions options;
  options.Jobs = std::max(1u, std::thread::hardware_concurrency());
  TArgReader reader(args);
  while (reader.NextOption()) {
    std::string value;
    if (reader.Flag("--raw")) {
      options.Raw = true;
    } else if (reader.Flag("--png")) {
      options.Png = true;
    } else if (reader.Flag("--keep-going")) {
      options.KeepGoing = true;
    } else if (reader.Flag("--per-archive")) {
      options.PerArchive = true;
    } else if (reader.Value("-o", "--output", value)) {
      if (value.empty()) throw EUsageError("-o needs a folder");
      options.OutputFolder = value;
    } else if (reader.Value("-j", "--jobs", value)) {
      options.Jobs = ParseJobs(value);
    } else if (!TakeMediaOption(reader, options.Media)) {
      reader.Unknown();
    }
  }
  options.Archives = reader.Operands();
  if (options.Archives.empty()) throw EUsageError("no archive named");
  return options;
}

// What every worker shares while one archive is extracted.
struct TRun {
  TRun(const TExtractOptions& options, TProgress& progress) : Options(options), Progress(progress) {}
  const TExtractOptions& Options;
  TProgress& Progress;
  std::mutex StreamTurn;   // the archive's one stream position
  std::mutex TerrainTurn;  // the process's one text engine
  std::atomic<bool> Stop{false};
  std::atomic<std::size_t> Done{0};
  std::atomic<std::size_t> Failed{0};
};

// Carries out the entry's plan: the exporter is chosen by the plan's kind and
// formats. Formats velmark has no writer for are written here.
void ExportEntry(TLBXFileContents& entry, const TOutputPlan& plan, const std::string& folder, TRun& run) {
  switch (plan.Kind) {
    case TEntryKind::Terrain: {
      std::lock_guard turn(run.TerrainTurn);
      const TLBXFileContents::TImageWriter write = plan.Options.Images == TFileFormat::Png ? TLBXFileContents::TImageWriter(WriteRgbPng) : TLBXFileContents::TImageWriter(WriteBmp);
      entry.SaveTerrainAsImages(plan, folder, write);
      return;
    }
    case TEntryKind::Picture:
      if (plan.Options.Images == TFileFormat::Png)
        SavePictureAsPng(entry, WithoutViews(plan), folder);
      else
        entry.Export(WithoutViews(plan), folder);
      return SavePictureViews(entry, plan, folder, run.Options.Media.FrameMs);
    default:
      break;
  }
  std::unique_lock streamTurn(run.StreamTurn, std::defer_lock);
  if (entry.ReadsThroughStream()) streamTurn.lock();
  if (plan.Kind == TEntryKind::Song) {
    {
      TScratchFolder scratch;
      entry.SaveXmiAsMidi(folder + plan.Files.at(0).Name, scratch.Path());
    }
    if (streamTurn.owns_lock()) streamTurn.unlock();
    return SaveSongAudio(plan, folder, run.Options.Media.SoundFont);
  }
  entry.Export(plan, folder);
}

void ReportFailure(TRun& run, const std::string& archiveName, const std::string& what, const std::string& message) {
  run.Progress.Report("lbxtool extract: " + archiveName + ": " + what + ": " + message);
}

void ExtractArchive(const std::string& archiveName, const std::string& folder, TRun& run) {
  const TExtractOptions& options = run.Options;
  TLBXFile archive(archiveName);
  archive.ReadDirectory(!options.Raw);
  TPlanOptions plan;
  plan.Raw = options.Raw;
  plan.Images = options.Png ? TFileFormat::Png : TFileFormat::Bmp;
  plan.Gif = options.Media.Gif;
  plan.Sheet = options.Media.Sheet;
  plan.Audio = options.Media.Audio;

  // The manifest's record of each entry is made by the worker that extracted it.
  std::vector<TManifestEntry> records(static_cast<std::size_t>(archive.Count()));
  std::vector<std::int32_t> work;
  for (std::int32_t i = 0; i < archive.Count(); ++i) {
    TLBXFileContents& entry = *archive.Items(i);
    if (entry.Size > 0)
      work.push_back(i);
    else
      records[static_cast<std::size_t>(i)] =
          DescribeManifestEntry(entry, i, WithoutViews(PlanOutputs(entry, plan)), folder, false);
  }
  // The view is made once, here: making it is not safe from several threads.
  if (archive.Count() > 0) archive.View();

  run.Progress.Start(archiveName, work.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (;;) {
      if (run.Stop) return;
      const std::size_t n = next++;
      if (n >= work.size()) return;
      const std::int32_t index = work[n];
      TLBXFileContents& entry = *archive.Items(index);
      const std::string name = ExtractFileName(entry.FileName);
      const TOutputPlan entryPlan = PlanOutputs(entry, plan);
      bool failed = false;
      try {
        ExportEntry(entry, entryPlan, folder, run);
        ++run.Done;
      } catch (const std::exception& failure) {
        failed = true;
        ++run.Failed;
        ReportFailure(run, archiveName, name, failure.what());
        if (!options.KeepGoing) run.Stop = true;
      }
      if (!run.Stop)
        records[static_cast<std::size_t>(index)] =
            DescribeManifestEntry(entry, index, WithoutViews(entryPlan), folder, failed);
      run.Progress.Advance();
    }
  };
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(options.Jobs, work.size()));
  if (threads <= 1) {
    worker();
  } else {
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  }
  run.Progress.Finish();
  if (!run.Stop) SaveManifest(DescribeArchive(archive, plan, std::move(records), folder), folder);
}

}  // namespace

int RunExtract(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, ExtractUsage)) return ExitSuccess;
  const TExtractOptions options = ParseExtractArgs(Args);
  CheckMediaOptions(options.Media);

  if (options.PerArchive && options.OutputFolder.empty()) throw EUsageError("--per-archive needs -o");
  const std::vector<std::string> folders = ArchiveFolders(options.Archives, options.OutputFolder, options.PerArchive);
  std::vector<std::string> made{options.OutputFolder};
  if (options.PerArchive) made.insert(made.end(), folders.begin(), folders.end());
  for (const std::string& folder : made) {
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
      std::fprintf(stderr, "lbxtool extract: cannot make the folder \"%s\". %s\n", folder.c_str(),
                   error ? error.message().c_str() : "A file of that name is in the way");
      return ExitFailure;
    }
  }

  TProgress progress(IsTerminal(TStdStream::Error));
  TRun run(options, progress);
  std::size_t unreadArchives = 0;
  for (std::size_t i = 0; i < options.Archives.size(); ++i) {
    const std::string& archiveName = options.Archives[i];
    try {
      ExtractArchive(archiveName, folders[i], run);
    } catch (const std::exception& failure) {
      progress.Finish();
      ++unreadArchives;
      run.Progress.Report("lbxtool extract: " + archiveName + ": " + failure.what());
      if (!options.KeepGoing) run.Stop = true;
    }
    if (run.Stop) return ExitFailure;
  }
  if (run.Failed == 0 && unreadArchives == 0) return ExitSuccess;
  std::string summary = "lbxtool extract: " + std::to_string(run.Done.load()) + " entries done, " +
                        std::to_string(run.Failed.load()) + " failed";
  if (unreadArchives > 0)
    summary += ", " + std::to_string(unreadArchives) + (unreadArchives == 1 ? " archive" : " archives") + " not read";
  progress.Report(summary);
  return ExitFailure;
}
