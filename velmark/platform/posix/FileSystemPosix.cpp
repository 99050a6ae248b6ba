#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

// Copies a file's bytes to a new file of the name to, made the way every output
// is made: a link at that name is replaced, never written through.
void CopyFileContents(const std::string& from, const std::string& to) {
  TFileStream source(from, TFileMode::OpenRead);
  TFileStream dest(to, TFileMode::Create);
  std::vector<std::uint8_t> buffer(256 * 1024);
  for (std::size_t got; (got = source.Read(buffer.data(), buffer.size())) > 0;) dest.WriteBuffer(buffer.data(), got);
}

}  // namespace

// rename() replaces the name to itself: a link there goes, the file it led to stays.
bool RenameFile(const std::string& from, const std::string& to, std::string& errorText) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno == EXDEV) {  // another file system: copy, then remove the original
    try {
      CopyFileContents(from, to);
    } catch (const Exception& failure) {
      errorText = failure.what();
      return false;
    }
    if (std::remove(from.c_str()) == 0) return true;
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
