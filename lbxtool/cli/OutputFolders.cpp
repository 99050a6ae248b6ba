/*
 * Works out one folder string per archive from the names alone, without touching the disk. With
 * per-archive folders it counts up until a name is free; otherwise it leaves the folders alone and
 * throws at the first pair whose outputs would collide. Both branches compare lowered keys but
 * return the names in their own letter case.
 */
#include "cli/OutputFolders.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cli/Commands.h"
#include "platform/Paths.h"

namespace {

std::string Lower(std::string text) {
  // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61); bytes above 0x7F pass unchanged, whatever
  // the locale.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; });
  return text;
}

}  // namespace

std::string FolderWithSeparator(const std::string& Folder) {
  if (Folder.empty() || Folder.back() == '/' || Folder.back() == '\\') return Folder;
  return Folder + "/";
}

std::vector<std::string> ArchiveFolders(const std::vector<std::string>& Archives, const std::string& OutputFolder,
                                        bool PerArchive) {
  std::vector<std::string> folders;
  folders.reserve(Archives.size());
  if (PerArchive && !OutputFolder.empty()) {
    std::unordered_set<std::string> taken;
    for (const std::string& archive : Archives) {
      const std::string base = StripFileExt(ExtractFileName(archive));
      std::string name = base.empty() ? "archive" : base;
      // Made-up names enter the set too: a.lbx, A.lbx and a-2.lbx give a, A-2 and a-2-2.
      for (int n = 2; !taken.insert(Lower(name)).second; ++n) name = (base.empty() ? "archive" : base) + "-" + std::to_string(n);
      folders.push_back(FolderWithSeparator(OutputFolder) + name + "/");
    }
    return folders;
  }
  // Output names are the archive's base name with the entry's index and kind:
  // two archives of one base name in one folder write the same names.
  std::unordered_map<std::string, std::size_t> writers;
  for (std::size_t i = 0; i < Archives.size(); ++i) {
    const std::string& archive = Archives[i];
    const std::string folder = OutputFolder.empty() ? ExtractFilePath(archive) : FolderWithSeparator(OutputFolder);
    folders.push_back(folder);
    // The key includes the folder, so x/a.lbx and y/a.lbx clash only when OutputFolder is given.
    const auto [at, added] = writers.emplace(Lower(folder + StripFileExt(ExtractFileName(archive))), i);
    if (!added)
      throw EUsageError(Archives[at->second] + " and " + archive + " would write files of the same names into " +
                        (folder.empty() ? std::string("the current folder") : folder) +
                        "; nothing was written (--per-archive gives each archive a folder of its own)");
  }
  return folders;
}
