// Renaming and deleting the module's own files (MemoryFiles).
#include <cerrno>
#include <cstring>

#include "MemoryFiles.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

bool RenameFile(const std::string& from, const std::string& to, std::string& errorText) {
  if (MemoryFiles::Rename(from, to)) return true;
  errorText = std::strerror(ENOENT);
  return false;
}

bool DeleteFile(const std::string& name) { return MemoryFiles::Remove(name); }

// The viewer opens archives by the name it gives them: there is no folder to search.
std::vector<std::string> FindFilesNoCase(const std::string& folder, const std::string& name) {
  if (MemoryFiles::Find(folder + name)) return {folder + name};
  return {};
}
