// File streams on Win32 file handles. A file opened for reading shares
// reading only, so nobody can write to it or replace it while it is open: an
// archive cannot be truncated under its reader, not even by this process
// creating an output of the same name.
#include "platform/Streams.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <vector>

#include "Win32Text.h"

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string FileError(const char* what, const std::string& fileName, DWORD error) {
  return std::string(what) + " \"" + FullPathOf(fileName) + "\". " + SystemErrorText(error);
}

// Whether writing to the name would reach another file too: a symbolic link or
// junction, or one of several hard links to the same data.
bool IsLinkName(const std::string& fileName) {
  const DWORD attributes = GetFileAttributesA(fileName.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
  THandle file(CreateFileA(fileName.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return file.Valid() && GetFileInformationByHandle(file.Get(), &info) && info.nNumberOfLinks > 1;
}

}  // namespace

// A mapping of the whole file, or its bytes read into memory where it cannot be mapped.
struct TFileStream::TView {
  HANDLE Mapping = nullptr;
  const void* Mapped = nullptr;
  std::vector<std::uint8_t> Copy;
  std::span<const std::uint8_t> Bytes;

  ~TView() {
    if (Mapped != nullptr) UnmapViewOfFile(Mapped);
    if (Mapping != nullptr) CloseHandle(Mapping);
  }
};

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  HANDLE handle;
  if (mode == TFileMode::OpenRead) {
    handle = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw EFOpenError(FileError("Cannot open file", fileName, GetLastError()));
  } else {
    // A link is replaced by a file of its own, never written through. A name
    // that is open for reading cannot be deleted, so that refusal stays.
    if (IsLinkName(fileName) && !DeleteFileA(fileName.c_str()))
      throw EFCreateError(FileError("Cannot create file", fileName, GetLastError()));
    handle = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      throw EFCreateError(FileError("Cannot create file", fileName, GetLastError()));
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

TFileStream::~TFileStream() {
  view_.reset();
  if (Handle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(Handle(handle_));
}

std::span<const std::uint8_t> TFileStream::View() {
  if (view_) return view_->Bytes;
  auto view = std::make_unique<TView>();
  const std::int64_t size = Size();
  if (size > 0) {
    if (static_cast<std::uint64_t>(size) > SIZE_MAX) throw EReadError("Stream read error");
    const std::size_t length = static_cast<std::size_t>(size);
    view->Mapping = CreateFileMappingA(Handle(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (view->Mapping != nullptr) view->Mapped = MapViewOfFile(view->Mapping, FILE_MAP_READ, 0, 0, length);
    if (view->Mapped != nullptr) {
      view->Bytes = {static_cast<const std::uint8_t*>(view->Mapped), length};
    } else {  // no room in the address space for a mapping: read the bytes instead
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
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), bytes + done, ask, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    const DWORD offer = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(Handle(handle_), bytes + done, offer, &put, nullptr) || put == 0) break;
    done += put;
  }
  return done;
}

void TFileStream::Seek(std::int64_t position) {
  // A position before the start cannot be reached; the next read then fails as a short read.
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (position < 0 || !SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN)) {
    to.QuadPart = 0;
    SetFilePointerEx(Handle(handle_), to, nullptr, FILE_END);
  }
}

std::int64_t TFileStream::Position() const {
  LARGE_INTEGER zero, at;
  zero.QuadPart = 0;
  return SetFilePointerEx(Handle(handle_), zero, &at, FILE_CURRENT) ? at.QuadPart : 0;
}

std::int64_t TFileStream::Size() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(Handle(handle_), &size) ? size.QuadPart : 0;
}
