#include "views/Views.h"

#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Picture.h"
#include "views/PictureGif.h"
#include "views/PictureSheet.h"
#include "views/SongAudio.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

const TPlannedFile* FileOf(const TOutputPlan& plan, TFileFormat format) {
  for (const TPlannedFile& file : plan.Files)
    if (file.Format == format) return &file;
  return nullptr;
}

}  // namespace

void CheckViewOptions(const TPlanOptions& Plan, const TViewOptions& Options) {
  if (Plan.Audio) CheckSoundFont(Options.SoundFont.empty() ? DefaultSoundFont : Options.SoundFont);
}

void SavePictureViews(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder,
                      unsigned FrameMs) {
  const TPlannedFile* gif = FileOf(Plan, TFileFormat::Gif);
  const TPlannedFile* sheet = FileOf(Plan, TFileFormat::SheetPng);
  const TPlannedFile* sheetData = FileOf(Plan, TFileFormat::SheetJson);
  if (!gif && !sheet) return;
  const std::span<const std::uint8_t> bytes = Entry.BytesOnward();
  const TPicture picture = DecodePicture(bytes);
  const std::string name = ExtractFileName(Entry.FileName);
  if (gif) {
    CheckPictureOutputBudget(Entry, picture, TFileFormat::Gif);
    TOutputFile output(Folder + gif->Name);
    WritePictureGif(output.Sink(), bytes, name, GifDelayFromMs(FrameMs));
    output.Close();
  }
  if (sheet && sheetData) {
    CheckPictureOutputBudget(Entry, picture, TFileFormat::SheetPng);
    CheckSheetSize(picture.Width, picture.Height, picture.FrameCount, name);
    TOutputFile png(Folder + sheet->Name), json(Folder + sheetData->Name);
    WritePictureSheet(png.Sink(), json.Sink(), bytes, name, {sheet->Name, StripFileExt(sheet->Name)}, FrameMs);
    png.Close();
    json.Close();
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
  TMemorySink audio;
  RenderSongAudio(audio, song, SoundFont.empty() ? DefaultSoundFont : SoundFont, midi->Name);
  TOutputFile output(Folder + ogg->Name);
  output.Sink().Write(audio.Data);
  output.Close();
}
