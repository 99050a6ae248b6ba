// Record tables as a text listing, built once and written in one piece.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/RecordTable.h"

void TLBXFileContents::SaveDataAsText(const TOutputPlan& Plan, const std::string& Folder) {
  const std::string listing = ListRecordTable(Bytes());
  SaveBytesToFile(Folder + Plan.Files.at(0).Name, {reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size()});
}
