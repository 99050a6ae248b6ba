// The one dispatcher: an entry's files go to the writers its plan calls for
// (the kind and the files come from the entry model, EntryPlan.h). The archive
// layer writes BMP, WAV, listings, copies and songs; a program adds the writers
// of the formats it has (TEntryWriters).
#include "archive/LBXClasses.h"
#include "format/Bmp.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

namespace {

bool HasViews(const TOutputPlan& plan) {
  for (const TPlannedFile& file : plan.Files)
    if (IsViewFormat(file.Format)) return true;
  return false;
}

template <typename TWriter>
const TWriter& Require(const TWriter& writer, const char* what) {
  if (!writer) throw Exception(std::string(what) + " cannot be written here");
  return writer;
}

}  // namespace

void TLBXFileContents::SaveToFile(const std::string& FileName) { Export(PlanOutputs(*this), ExtractFilePath(FileName)); }

void TLBXFileContents::Export(const TOutputPlan& Plan, const std::string& Folder, const TEntryWriters& Writers) {
  const bool bmp = Plan.Options.Images == TFileFormat::Bmp;
  switch (Plan.Kind) {
    case TEntryKind::Empty:
      return;
    case TEntryKind::Data:
      return SaveBytesAsIs(Plan, Folder);
    case TEntryKind::Table:
      return SaveDataAsText(Plan, Folder);
    case TEntryKind::Sound:
      return SaveVocAsWav(Plan, Folder);
    case TEntryKind::Picture:
      if (bmp && !HasViews(Plan)) return SaveGraphicsAsBitmaps(Plan, Folder);
      return Require(Writers.Picture, "Pictures in these formats")(*this, Plan, Folder);
    case TEntryKind::Terrain:
      return SaveTerrainAsImages(
          Plan, Folder, bmp ? TImageWriter(WriteBmp) : Require(Writers.TerrainImage, "Terrain in this format"));
    case TEntryKind::SongKeptAsXmi:
      return SaveWithoutHeader(Plan, Folder);
    case TEntryKind::Song:
      if (Writers.SongAsMidi)
        Writers.SongAsMidi(*this, Folder + Plan.Files.at(0).Name);
      else
        SaveXmiAsMidi(Folder + Plan.Files.at(0).Name);
      if (HasViews(Plan)) Require(Writers.SongViews, "Song audio")(Plan, Folder);
      return;
  }
}
