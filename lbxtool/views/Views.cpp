#include "MediaExport.h"

#include "Commands.h"
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Picture.h"
#include "media/PictureGif.h"
#include "media/PictureSheet.h"
#include "media/SongAudio.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace {

const TPlannedFile* FileOf(const TOutputPlan& plan, TFileFormat format) {
  for (const TPlannedFile& file : plan.Files)
    if (file.Format == format) return &file;
  return nullptr;
}

}  // namespace

const std::string MediaUsage =
    "  --gif              each picture also as one animated GIF, looping\n"
    "  --sheet            each picture also as a sprite sheet (PNG) with its frames in JSON\n"
    "  --frame-ms N       a GIF or sheet frame lasts N milliseconds (10 to 655350; default 100)\n"
    "  --audio            each converted song also rendered as Ogg Vorbis audio\n"
    "  --soundfont FILE   the General MIDI sound font for --audio\n"
    "                     (default " + DefaultSoundFont + ")\n";

bool TakeMediaOption(TArgReader& Reader, TMediaOptions& Options) {
  const std::string& arg = Reader.Option();
  std::string value;
  if (arg == "--gif") {
    if (!PictureGifAvailable()) throw EUsageError("--gif is not available: this lbxtool was built without giflib");
    Options.Gif = true;
  } else if (arg == "--sheet") {
    Options.Sheet = true;
  } else if (arg == "--audio") {
    if (!SongAudioAvailable())
      throw EUsageError("--audio is not available: this lbxtool was built without libfluidsynth");
    Options.Audio = true;
  } else if (Reader.Value("--frame-ms", "--frame-ms", value)) {
    const bool digits = !value.empty() && value.size() <= 6 && value.find_first_not_of("0123456789") == std::string::npos;
    const unsigned ms = digits ? static_cast<unsigned>(std::stoul(value)) : 0;
    if (ms < 10 || ms > 655350) throw EUsageError("--frame-ms needs milliseconds from 10 to 655350, not '" + value + "'");
    Options.FrameMs = ms;
  } else if (Reader.Value("--soundfont", "--soundfont", value)) {
    if (value.empty()) throw EUsageError("--soundfont needs a file");
    Options.SoundFont = value;
  } else {
    return false;
  }
  return true;
}

void CheckMediaOptions(const TMediaOptions& Options) {
  if (Options.Audio) CheckSoundFont(Options.SoundFont.empty() ? DefaultSoundFont : Options.SoundFont);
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
