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

#include "extract/Extract.h"
#include "extract/Progress.h"
#include "extract/ScratchFolder.h"
#include "manifest/ManifestDescribe.h"
#include "manifest/WholeFile.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Midi.h"
#include "format/Png.h"
#include "platform/Console.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

// A song converted in a scratch folder of its own, then written with nothing
// behind its end-of-track event, so that readers keeping to the MIDI format
// open it (the converter writes one more delta time there). A result no MIDI
// reader could take is written as the converter left it.
void SaveStrictMidi(TLBXFileContents& entry, const std::string& fileName) {
  TScratchFolder scratch;
  const std::string converted = scratch.Path() + "Song.mid";
  entry.SaveXmiAsMidi(converted, scratch.Path());
  const std::string target = ChangeFileExt(fileName, ".mid");
  const std::vector<std::uint8_t> bytes = ReadWholeFile(converted);
  try {
    SaveBytesToFile(target, StrictMidi(bytes, target));
  } catch (const ELBXException&) {
    SaveBytesToFile(target, bytes);
  }
}

// The writers lbxtool adds to velmark's: pictures with PNG frames or views (in
// one frame loop), PNG terrain, songs converted in a scratch folder of their
// own, and their audio.
TEntryWriters LbxtoolWriters(const TViewOptions& views) {
  TEntryWriters writers;
  writers.Picture = [frameMs = views.FrameMs](const TLBXFileContents& entry, const TOutputPlan& plan,
                                              const std::string& folder) { SavePicture(entry, plan, folder, frameMs); };
  writers.TerrainImage = WriteRgbPng;
  writers.SongAsMidi = SaveStrictMidi;
  writers.SongViews = [soundFont = views.SoundFont](const TOutputPlan& plan, const std::string& folder) {
    SaveSongAudio(plan, folder, soundFont);
  };
  return writers;
}

// What every worker shares while one archive is extracted.
struct TRun {
  TRun(const TExtractPlan& plan, TProgress& progress)
      : Plan(plan), Progress(progress), Writers(LbxtoolWriters(plan.Views)) {}
  const TExtractPlan& Plan;
  TProgress& Progress;
  std::mutex StreamTurn;   // the archive's one stream position
  std::mutex TerrainTurn;  // the process's one text engine
  std::atomic<bool> Stop{false};
  std::atomic<std::size_t> Done{0};
  std::atomic<std::size_t> Failed{0};
  const TEntryWriters Writers;
};

// Carries out the entry's plan through the one dispatcher, taking turns where
// the entry needs the archive's one stream or the process's one text engine.
void ExportEntry(TLBXFileContents& entry, const TOutputPlan& plan, const std::string& folder, TRun& run) {
  std::unique_lock terrainTurn(run.TerrainTurn, std::defer_lock);
  if (plan.Kind == TEntryKind::Terrain) terrainTurn.lock();
  std::unique_lock streamTurn(run.StreamTurn, std::defer_lock);
  if (entry.ReadsThroughStream()) streamTurn.lock();
  entry.Export(plan, folder, run.Writers);
}

void Report(TRun& run, const std::string& message) { run.Progress.Report("lbxtool " + run.Plan.Command + ": " + message); }

TArchiveResult ExtractArchive(const std::string& archiveName, const std::string& folder, TRun& run) {
  const TPlanOptions& plan = run.Plan.Outputs;
  TLBXFile archive(archiveName);
  archive.ReadDirectory(!plan.Raw);

  // The manifest's record and the result of each entry are made by the worker
  // that extracted it.
  TArchiveResult result;
  result.Entries.resize(static_cast<std::size_t>(archive.Count()));
  std::vector<TManifestEntry> records(static_cast<std::size_t>(archive.Count()));
  std::vector<std::int32_t> work;
  for (std::int32_t i = 0; i < archive.Count(); ++i) {
    TLBXFileContents& entry = *archive.Items(i);
    TEntryResult& done = result.Entries[static_cast<std::size_t>(i)];
    done.Plan = PlanOutputs(entry, plan);
    if (entry.Size > 0) {
      work.push_back(i);
    } else {
      done.Outcome = TEntryOutcome::Written;
      records[static_cast<std::size_t>(i)] = DescribeManifestEntry(entry, i, WithoutViews(done.Plan), folder, false);
    }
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
      TEntryResult& done = result.Entries[static_cast<std::size_t>(index)];
      const TWrittenFiles written;
      try {
        ExportEntry(entry, done.Plan, folder, run);
        done.Outcome = TEntryOutcome::Written;
        ++run.Done;
      } catch (const std::exception& failure) {
        done.Outcome = TEntryOutcome::Failed;
        done.Error = failure.what();
        ++run.Failed;
        Report(run, archiveName + ": " + ExtractFileName(entry.FileName) + ": " + done.Error);
        if (!run.Plan.KeepGoing) run.Stop = true;
      }
      if (!run.Stop)
        records[static_cast<std::size_t>(index)] = DescribeManifestEntry(
            entry, index, WithoutViews(done.Plan), folder, done.Outcome == TEntryOutcome::Failed, &written);
      run.Progress.Advance();
    }
  };
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(run.Plan.Jobs, work.size()));
  if (threads <= 1) {
    worker();
  } else {
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  }
  run.Progress.Finish();
  if (!run.Stop) SaveManifest(DescribeArchive(archive, plan, std::move(records), folder), folder);
  return result;
}

}  // namespace

TExtractResult Extract(const TExtractPlan& Plan) {
  CheckViewOptions(Plan.Outputs, Plan.Views);
  for (const std::string& folder : Plan.MakeFolders) {
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
      throw Exception("cannot make the folder \"" + folder + "\". " +
                      (error ? error.message() : std::string("A file of that name is in the way")));
  }

  TProgress progress(IsTerminal(TStdStream::Error));
  TRun run(Plan, progress);
  TExtractResult result;
  for (std::size_t i = 0; i < Plan.Archives.size() && !run.Stop; ++i) {
    const std::string& archiveName = Plan.Archives[i];
    try {
      result.Archives.push_back(ExtractArchive(archiveName, Plan.Folders.at(i), run));
    } catch (const std::exception& failure) {
      progress.Finish();
      ++result.Unread;
      result.Archives.push_back({failure.what(), {}});
      Report(run, archiveName + ": " + failure.what());
      if (!Plan.KeepGoing) run.Stop = true;
    }
  }
  result.Archives.resize(Plan.Archives.size());
  result.Done = run.Done;
  result.Failed = run.Failed;
  result.Stopped = run.Stop;
  if (result.Stopped || result.AllWritten()) return result;
  std::string summary = std::to_string(result.Done) + " entries done, " + std::to_string(result.Failed) + " failed";
  if (result.Unread > 0)
    summary += ", " + std::to_string(result.Unread) + (result.Unread == 1 ? " archive" : " archives") + " not read";
  Report(run, summary);
  return result;
}
