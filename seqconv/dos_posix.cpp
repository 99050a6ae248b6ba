// The system services on POSIX systems: files as descriptors (open, read,
// write, lseek with a 64-bit off_t), folders through opendir and stat, a
// single name through stat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "dos.h"

namespace seqconv {

static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit: build with _FILE_OFFSET_BITS=64");

namespace {

struct folder_closer {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

dos_handle dos_file_open(const std::string& path) {
  int handle;
  do handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (handle < 0 && errno == EINTR);
  return handle < 0 ? no_file : handle;
}

dos_handle dos_file_create(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return no_file;
  // O_EXCL: should a link of that name appear meanwhile, creating fails instead of following it.
  int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return handle < 0 ? no_file : handle;
}

std::size_t dos_file_read(dos_handle file, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = read(static_cast<int>(file), bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t dos_file_write(dos_handle file, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = write(static_cast<int>(file), bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

std::int64_t dos_file_seek(dos_handle file, std::int64_t offset, int origin) {
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), origin);
}

std::int64_t dos_file_size(dos_handle file) {
  struct stat info;
  return fstat(static_cast<int>(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

void dos_file_close(dos_handle file) { close(static_cast<int>(file)); }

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
