// The system services on POSIX systems: files through the C library with
// 64-bit offsets (fseeko, ftello), folders through opendir and stat, a
// single name through stat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "dos.h"

namespace seqconv {

static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit: build with _FILE_OFFSET_BITS=64");

namespace {

struct folder_closer {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::FILE* dos_file_open(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* dos_file_create(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  // O_EXCL: should a link of that name appear meanwhile, creating fails instead of following it.
  int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (handle < 0) return nullptr;
  std::FILE* file = fdopen(handle, "wb");
  if (file == nullptr) close(handle);
  return file;
}

int dos_file_seek(std::FILE* file, std::int64_t offset, int origin) {
  return fseeko(file, static_cast<off_t>(offset), origin);
}

std::int64_t dos_file_tell(std::FILE* file) { return ftello(file); }

std::int64_t dos_file_size(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool dos_same_file(const std::string& first, const std::string& second) {
  struct stat a, b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool dos_is_separator(char c) { return c == '/'; }

bool dos_exact_file(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '.') return false;  // hidden: the listing passes it over too
  struct stat info;
  return stat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool dos_list_folder(const std::string& folder, std::vector<std::string>& names) {
  std::unique_ptr<DIR, folder_closer> listing(opendir(folder.empty() ? "." : folder.c_str()));
  if (!listing) return false;
  while (const dirent* entry = readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, and the folder itself and its parent
    bool plain = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {  // the listing does not tell: ask for the file
      struct stat info;
      plain = stat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    if (plain) names.push_back(std::move(name));
  }
  return true;
}

}  // namespace seqconv
