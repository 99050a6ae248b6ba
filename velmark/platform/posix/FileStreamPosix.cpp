// File streams on POSIX file descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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
    struct stat info;
    if (handle_ >= 0 && fstat(Fd(handle_), &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(Fd(handle_));
      handle_ = -1;
      errno = EISDIR;
    }
    if (handle_ < 0) throw EFOpenError(FileError("Cannot open file", fileName, errno));
    // Other readers are welcome; an advisory shared lock keeps cooperating writers out.
    flock(Fd(handle_), LOCK_SH | LOCK_NB);
  } else {
    handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) throw EFCreateError(FileError("Cannot create file", fileName, errno));
  }
}

TFileStream::~TFileStream() {
  view_.reset();
  if (handle_ >= 0) ::close(Fd(handle_));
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
      view->Copy.resize(static_cast<std::size_t>(size));
      const std::int64_t position = Position();
      Seek(0);
      ReadBuffer(view->Copy.data(), view->Copy.size());
      Seek(position);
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
