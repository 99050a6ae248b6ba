#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

bool RenameFile(const std::string& from, const std::string& to, std::string& errorText) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno == EXDEV) {  // another file system: copy, then remove the original
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (!error && fs::remove(from, error)) return true;
    errorText = error.message();
    return false;
  }
  errorText = std::strerror(errno);
  return false;
}

bool DeleteFile(const std::string& name) { return std::remove(name.c_str()) == 0; }

std::vector<std::string> FindFilesNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string entry = item.path().filename().string();
    if (SameFileNameNoCase(entry, name) && item.is_regular_file(error)) found.push_back(folder + entry);
  }
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    bool aExact = a == folder + name, bExact = b == folder + name;
    return aExact != bExact ? aExact : a < b;
  });
  return found;
}
