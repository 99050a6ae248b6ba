// File streams on POSIX file descriptors.
//
// Creating a file replaces its name, never the file behind it: a name that is a
// symbolic link, or a file with other names (hard links), is removed and a new
// regular file made in its place, so the file it led to keeps its bytes. A
// plain file of the name is emptied and reused.
//
// Files open for reading refuse writers: the process keeps a list of them by
// device and inode, and creating any of them, under whatever name or through
// whatever link, fails and leaves its bytes as they are.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Streams.h"

namespace {

std::string FullPath(const std::string& fileName) {
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(fileName, ignored);
  return full.empty() ? fileName : full.lexically_normal().string();
}

std::string FileError(const char* what, const std::string& fileName, int error) {
  return std::string(what) + " \"" + FullPath(fileName) + "\". " + std::strerror(error);
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The system's text for a file that this process holds open for reading.
const char* const BeingReadText = "The file is open for reading and cannot be replaced";

// A file by its identity rather than its name.
struct TFileKey {
  dev_t Device;
  ino_t Inode;
  bool operator==(const TFileKey&) const = default;
};

TFileKey KeyOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The files open for reading in this process, by the descriptor that holds each.
class TFilesBeingRead {
 public:
  static TFilesBeingRead& Instance() {
    static TFilesBeingRead files;
    return files;
  }
  void Add(int fd, TFileKey key) {
    std::lock_guard<std::mutex> lock(mutex_);
    readers_[fd] = key;
  }
  void Remove(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    readers_.erase(fd);
  }
  bool Contains(TFileKey key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& reader : readers_)
      if (reader.second == key) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, TFileKey> readers_;
};

[[noreturn]] void RefuseCreate(const std::string& fileName, int error) {
  throw EFCreateError(FileError("Cannot create file", fileName, error));
}

// Refuses to create a file that this process is reading, whichever name leads to it.
void RefuseIfBeingRead(const std::string& fileName, const struct stat& info) {
  if (TFilesBeingRead::Instance().Contains(KeyOf(info)))
    throw EFCreateError("Cannot create file \"" + FullPath(fileName) + "\". " + BeingReadText);
}

// Creates fileName as an empty regular file of its own and returns its descriptor.
// A name that changes under our feet is looked at again, a few times at most.
int CreateReplacingName(const std::string& fileName) {
  const char* name = fileName.c_str();
  // Most outputs are new: a name that nothing stands at yet (no file, no link) is made
  // at once, without looking it up first; anything there is looked at below.
  const int fresh = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fresh >= 0) return fresh;
  for (int attempt = 0; attempt < 16; ++attempt) {
    struct stat target;
    if (::stat(name, &target) == 0) RefuseIfBeingRead(fileName, target);

    struct stat own;
    if (::lstat(name, &own) != 0) {
      if (errno != ENOENT) RefuseCreate(fileName, errno);
      const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd >= 0) return fd;
      if (errno == EEXIST) continue;  // made meanwhile: look at it again
      RefuseCreate(fileName, errno);
    }

    if (S_ISREG(own.st_mode) && own.st_nlink == 1) {
      // The file is ours to empty only if it is still the one looked at: a plain
      // file with this one name. O_NONBLOCK keeps a pipe put here meanwhile from
      // holding the open.
      const int fd = ::open(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ELOOP || errno == ENOENT) continue;
        RefuseCreate(fileName, errno);
      }
      struct stat opened;
      if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
          !(KeyOf(opened) == KeyOf(own))) {
        ::close(fd);
        continue;
      }
      if (TFilesBeingRead::Instance().Contains(KeyOf(opened))) {
        ::close(fd);
        RefuseIfBeingRead(fileName, opened);
      }
      if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        const int error = errno;
        ::close(fd);
        RefuseCreate(fileName, error);
      }
      return fd;
    }

    if (S_ISDIR(own.st_mode)) RefuseCreate(fileName, EISDIR);
    // A symbolic link, a file with other names, a pipe or a device: the name goes,
    // whatever it led to stays as it was, and a new file takes the name.
    if (::unlink(name) != 0 && errno != ENOENT) RefuseCreate(fileName, errno);
  }
  RefuseCreate(fileName, EAGAIN);
}

}  // namespace

// A mapping of the whole file, or its bytes read into memory where it cannot be mapped.
struct TFileStream::TView {
  void* Mapped = MAP_FAILED;
  std::size_t MappedSize = 0;
  std::vector<std::uint8_t> Copy;
  std::span<const std::uint8_t> Bytes;

  ~TView() {
    if (Mapped != MAP_FAILED) munmap(Mapped, MappedSize);
  }
};

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  if (mode == TFileMode::OpenRead) {
    handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) throw EFOpenError(FileError("Cannot open file", fileName, errno));
    struct stat info;
    const int error = fstat(Fd(handle_), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0) {
      ::close(Fd(handle_));
      handle_ = -1;
      throw EFOpenError(FileError("Cannot open file", fileName, error));
    }
    // Other readers are welcome; an advisory shared lock keeps cooperating writers out,
    // and our own create path refuses the file while it is listed here.
    flock(Fd(handle_), LOCK_SH | LOCK_NB);
    TFilesBeingRead::Instance().Add(Fd(handle_), KeyOf(info));
  } else {
    handle_ = CreateReplacingName(fileName);
  }
}

TFileStream::~TFileStream() {
  view_.reset();
  if (handle_ >= 0) {
    TFilesBeingRead::Instance().Remove(Fd(handle_));
    ::close(Fd(handle_));
  }
}

std::span<const std::uint8_t> TFileStream::View() {
  if (view_) return view_->Bytes;
  auto view = std::make_unique<TView>();
  const std::int64_t size = Size();
  if (size > 0 && static_cast<std::uint64_t>(size) <= SIZE_MAX) {
    view->Mapped = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, Fd(handle_), 0);
    if (view->Mapped != MAP_FAILED) {
      view->MappedSize = static_cast<std::size_t>(size);
      view->Bytes = {static_cast<const std::uint8_t*>(view->Mapped), view->MappedSize};
    } else {
      view->Copy = ReadAll();
      view->Bytes = view->Copy;
    }
  }
  view_ = std::move(view);
  return view_->Bytes;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (done < count) {
    ssize_t got = ::read(Fd(handle_), bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    ssize_t put = ::write(Fd(handle_), bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

void TFileStream::Seek(std::int64_t position) {
  // A position before the start cannot be reached; the next read then fails as a short read.
  if (position < 0 || ::lseek(Fd(handle_), static_cast<off_t>(position), SEEK_SET) < 0)
    ::lseek(Fd(handle_), 0, SEEK_END);
}

std::int64_t TFileStream::Position() const { return ::lseek(Fd(handle_), 0, SEEK_CUR); }

std::int64_t TFileStream::Size() const {
  struct stat info;
  return fstat(Fd(handle_), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}
