/*
 * Turns one planned entry into its view files: a picture into frame files, GIF and sprite sheet, a
 * song into Ogg audio. The plan decides which of them are made, and a format it doesn't name is
 * skipped. For a picture, the size and budget checks come first, then the writers join one shared
 * frame loop, which is finished before the GIF is closed. A song is read back from its MIDI file
 * on disk, so that file must be complete by then.
 */
#include "views/Views.h"

#include <optional>

#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "archive/PictureFiles.h"
#include "format/Picture.h"
#include "views/PictureColors.h"
#include "views/PictureGif.h"
#include "views/PicturePng.h"
#include "views/PictureSheet.h"
#include "views/SongAudio.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

// Returns the first file of that format, or null when the plan has none; the pointer is into
// plan.Files, so it holds only while the plan is unchanged.
const TPlannedFile* FileOf(const TOutputPlan& plan, TFileFormat format) {
  for (const TPlannedFile& file : plan.Files)
    if (file.Format == format) return &file;
  return nullptr;
}

}  // namespace

void CheckViewOptions(const TPlanOptions& Plan, const TViewOptions& Options) {
  if (Plan.Audio) CheckSoundFont(Options.SoundFont.empty() ? DefaultSoundFont : Options.SoundFont);
}

void SavePicture(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder, unsigned FrameMs) {
  const std::span<const std::uint8_t> bytes = Entry.BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  TPictureCanvas::CheckSize(picture.Width, picture.Height);
  const TPlannedFile* gif = FileOf(Plan, TFileFormat::Gif);
  const TPlannedFile* sheet = FileOf(Plan, TFileFormat::SheetPng);
  const TPlannedFile* sheetData = FileOf(Plan, TFileFormat::SheetJson);
  const std::string name = ExtractFileName(Entry.FileName);
  const bool png = Plan.Options.Images == TFileFormat::Png;
  CheckPictureOutputBudget(Entry, picture, Plan.Options.Images);
  if (gif) CheckPictureOutputBudget(Entry, picture, TFileFormat::Gif);
  if (sheet && sheetData) {
    CheckPictureOutputBudget(Entry, picture, TFileFormat::SheetPng);
    CheckSheetSize(picture.Width, picture.Height, picture.FrameCount, name);
  }
  std::optional<TPictureColors> colors;
  // Every later use of *colors sits behind one of these same conditions; BMP frames alone use
  // drawnColors instead.
  if (png || gif || (sheet && sheetData)) colors = PlanPictureColors(picture, bytes, Entry.FileName);

  // Messages name a damaged frame's entry as the frame files' own writer does.
  TFrameLoop loop(picture, bytes, png ? Entry.FileName : Folder + name);
  const TColorTable drawnColors = picture.DrawnColors();
  loop.Add(PictureFrameFiles(WithoutViews(Plan), Folder, [&](TSink& sink, const TPictureCanvas& canvas) {
    if (png)
      WriteFramePng(sink, canvas, *colors);
    else
      WriteFrameBmp(sink, canvas, drawnColors);
  }));
  // The GIF writer writes to gifFile's sink, so gifFile is declared first and destroyed last.
  std::optional<TOutputFile> gifFile;
  std::optional<TPictureGifWriter> gifWriter;
  if (gif) {
    gifFile.emplace(Folder + gif->Name);
    gifWriter.emplace(gifFile->Sink(), picture, *colors, name, GifDelayFromMs(FrameMs));
    loop.Add([&](unsigned, const TPictureCanvas& canvas) { gifWriter->Frame(canvas); });
  }
  // The sheet draws frames out of the loop, so the frame files and the GIF must have been added
  // before this.
  if (sheet && sheetData) {
    TOutputFile image(Folder + sheet->Name), data(Folder + sheetData->Name);
    WritePictureSheet(image.Sink(), data.Sink(), picture, *colors, loop, name, {sheet->Name, StripFileExt(sheet->Name)},
                      FrameMs);
    image.Close();
    data.Close();
  }
  loop.Finish();
  if (gif) {
    gifWriter->Close();
    gifFile->Close();
  }
}

void SaveSongAudio(const TOutputPlan& Plan, const std::string& Folder, const std::string& SoundFont) {
  const TPlannedFile* midi = FileOf(Plan, TFileFormat::Midi);
  const TPlannedFile* ogg = FileOf(Plan, TFileFormat::Ogg);
  if (!midi || !ogg) return;
  std::vector<std::uint8_t> song;
  {
    TFileStream file(Folder + midi->Name, TFileMode::OpenRead);
    song = file.ReadAll();
  }
  // Rendering goes to memory first: if it throws, the Ogg file has not been opened yet.
  TMemorySink audio;
  RenderSongAudio(audio, song, SoundFont.empty() ? DefaultSoundFont : SoundFont, midi->Name);
  TOutputFile output(Folder + ogg->Name);
  output.Sink().Write(audio.Data);
  output.Close();
}
