// Velmark: extracts every entry of an LBX archive to a file of its own,
// converting the kinds it recognises on the way.
//
//   velmark                  every *.lbx archive in the current folder, then "Done"
//   velmark ARCHIVE          that archive
//   velmark ARCHIVE /raw     that archive, every entry copied unchanged
//
// The first failure ends the run: its message is shown and the exit status is 1.
#include <exception>
#include <string>

#include "archive/LBXClasses.h"
#include "platform/Dialogs.h"
#include "platform/DirSearch.h"

namespace {

const std::string Caption = "Velmark";
const std::string BatchPattern = "*.lbx";
const std::string RawSwitch = "/raw";

void ExtractLBX(const std::string& FileName, bool DetectKinds) {
  TLBXFile archive(FileName);
  archive.ReadDirectory(DetectKinds);
  for (std::int32_t i = 0; i < archive.Count(); ++i) {
    TLBXFileContents* entry = archive.Items(i);
    if (entry->Size > 0) entry->SaveToFile(entry->FileName);
  }
}

void ExtractAllInCurrentFolder() {
  TDirSearch search(BatchPattern);
  std::string name;
  while (search.Next(name)) ExtractLBX(name, true);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string archive = argc > 1 ? argv[1] : "";
  try {
    if (archive.empty()) {
      ExtractAllInCurrentFolder();
      ShowInformation(Caption, "Done");
    } else {
      const bool raw = argc > 2 && argv[2] == RawSwitch;
      ExtractLBX(archive, !raw);
    }
    return 0;
  } catch (const std::exception& failure) {
    ShowError(Caption, failure.what());
    return 1;
  }
}
