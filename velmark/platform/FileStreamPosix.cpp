// File streams on POSIX file descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Streams.h"

namespace {

std::string FullPath(const std::string& fileName) {
  // With an error_code, absolute reports failure by an empty path instead of throwing, so the
  // message falls back to the name as given.
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(fileName, ignored);
  return full.empty() ? fileName : full.lexically_normal().string();
}

// The error number comes in by value because FullPath may make system calls that change errno
// before strerror is reached.
std::string FileError(const char* what, const std::string& fileName, int error) {
  return std::string(what) + " \"" + FullPath(fileName) + "\". " + std::strerror(error);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  if (mode == TFileMode::OpenRead) {
    handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Opening a directory read-only succeeds on POSIX, so it has to be recognised here to fail at
    // opening and not at the first read.
    if (handle_ >= 0 && fstat(handle_, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(handle_);
      handle_ = -1;
      // Set after close, which may itself change errno; the throw below reports this value.
      errno = EISDIR;
    }
    if (handle_ < 0) throw EFOpenError(FileError("Cannot open file", fileName, errno));
    // Other readers are welcome; an advisory shared lock keeps cooperating writers out.
    flock(handle_, LOCK_SH | LOCK_NB);
  } else {
    // An existing file loses its contents as soon as it is opened here, before any Write.
    handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) throw EFCreateError(FileError("Cannot create file", fileName, errno));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  // One read may deliver less than asked, so the loop goes on until count is reached. End of file
  // and an error both end it, and the caller sees either as a count that is too small.
  while (done < count) {
    ssize_t got = ::read(handle_, bytes + done, count - done);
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
    ssize_t put = ::write(handle_, bytes + done, count - done);
    // A signal that interrupts the call before any byte is written is no failure; the same part is
    // tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

void TFileStream::Seek(std::int64_t position) {
  // A position before the start cannot be reached; the next read then fails as a short read.
  if (position < 0 || ::lseek(handle_, static_cast<off_t>(position), SEEK_SET) < 0)
    ::lseek(handle_, 0, SEEK_END);
}

// Moving by 0 from the current place reports the offset without changing it.
std::int64_t TFileStream::Position() const { return ::lseek(handle_, 0, SEEK_CUR); }

std::int64_t TFileStream::Size() const {
  struct stat info;
  return fstat(handle_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}
