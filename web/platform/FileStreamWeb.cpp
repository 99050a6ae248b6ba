// File streams on the module's own files (MemoryFiles). Creating a file makes
// a new one under the name, so a reader of the file before keeps its bytes, as
// a name is replaced, never written through, on a disk.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "MemoryFiles.h"
#include "platform/Streams.h"

// The file's bytes and the stream's place in them.
struct TFileStream::TView {
  std::shared_ptr<MemoryFiles::TBytes> Bytes;
  std::size_t Position = 0;
};

namespace {

std::string FileError(const char* what, const std::string& fileName, int error) {
  return std::string(what) + " \"" + MemoryFiles::FullName(fileName) + "\". " + std::strerror(error);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : fileName_(fileName), view_(std::make_unique<TView>()) {
  if (mode == TFileMode::OpenRead) {
    view_->Bytes = MemoryFiles::Find(fileName);
    if (!view_->Bytes) throw EFOpenError(FileError("Cannot open file", fileName, ENOENT));
  } else {
    view_->Bytes = MemoryFiles::Create(fileName);
  }
  handle_ = 0;
}

TFileStream::~TFileStream() = default;

std::span<const std::uint8_t> TFileStream::View() { return *view_->Bytes; }

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const MemoryFiles::TBytes& bytes = *view_->Bytes;
  const std::size_t at = std::min(view_->Position, bytes.size());
  count = std::min(count, bytes.size() - at);
  if (count > 0) std::memcpy(buffer, bytes.data() + at, count);
  view_->Position = at + count;
  return count;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  MemoryFiles::TBytes& bytes = *view_->Bytes;
  const auto* from = static_cast<const std::uint8_t*>(buffer);
  const std::size_t at = view_->Position;
  if (at == bytes.size()) {
    bytes.insert(bytes.end(), from, from + count);
  } else {
    if (at + count > bytes.size()) bytes.resize(at + count);
    std::memcpy(bytes.data() + at, from, count);
  }
  view_->Position = at + count;
  return count;
}

void TFileStream::Seek(std::int64_t position) {
  // A position before the start cannot be reached; the next read then fails as a short read.
  view_->Position = position < 0 ? view_->Bytes->size() : static_cast<std::size_t>(position);
}

std::int64_t TFileStream::Position() const { return static_cast<std::int64_t>(view_->Position); }

std::int64_t TFileStream::Size() const { return static_cast<std::int64_t>(view_->Bytes->size()); }

// Every copy goes through the stream's buffer.
std::int64_t TFileStream::CopyFrom(TFileStream&, std::int64_t) { return 0; }
