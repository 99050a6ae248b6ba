// Record tables as a text listing, built once and written in one piece.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/RecordTable.h"

void TLBXFileContents::SaveDataAsText(const std::string& FileName) {
  const std::string listing = ListRecordTable(Bytes());
  SaveBytesToFile(FileName, {reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size()});
}
