// lbxtool gallery: the archives extracted with every view, and one page that shows them.
#include "cli/Commands.h"
#include "cli/OutputFolders.h"
#include "gallery/Gallery.h"
#include "views/PictureGif.h"
#include "views/SongAudio.h"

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

}  // namespace

// Runs an extraction with its outputs preset and hands the whole plan to MakeGallery. Only the
// folder, the thread count and the view settings are open to the user.
int RunGallery(const std::vector<std::string>& Args) {
  if (AnswerHelpOrVersion(Args, GalleryUsage)) return ExitSuccess;
  TGalleryPlan plan;
  // A reference into the plan: what is set through it is what MakeGallery receives.
  TExtractPlan& extract = plan.Extract;
  extract.Jobs = EveryCore();
  extract.Command = "gallery";
  // The page shows a failed entry with its message, so one failure must not end the run.
  extract.KeepGoing = true;
  // These choices are fixed. The loop below never calls OutputOption, so --raw or even --png is
  // refused as an unknown option.
  extract.Outputs.Images = TFileFormat::Png;
  extract.Outputs.Sheet = true;
  extract.Outputs.Gif = true;
  // Without a synthesizer in the build the gallery is made without audio, whereas extract refuses
  // an explicit --audio through CheckViewsAvailable.
  extract.Outputs.Audio = SongAudioAvailable();
  TArgReader reader(Args);
  while (reader.NextOption())
    if (!reader.OutputNameOption(plan.Folder, "a folder") && !reader.JobsOption(extract.Jobs) &&
        !reader.ViewOption(extract.Views))
      reader.Unknown();
  extract.Archives = reader.Operands();
  if (extract.Archives.empty()) throw EUsageError("no archive named");
  if (plan.Folder.empty()) throw EUsageError("-o DIR is required: the folder the gallery goes to");
  // Done before the folder is used, so that ArchiveFolders, MakeFolders and MakeGallery all get
  // the same spelling.
  plan.Folder = FolderWithSeparator(plan.Folder);
  // The false turns off what extract offers as --per-archive.
  extract.Folders = ArchiveFolders(extract.Archives, plan.Folder, false);
  extract.MakeFolders = {plan.Folder};
  return MakeGallery(plan).AllWritten() ? ExitSuccess : ExitFailure;
}
