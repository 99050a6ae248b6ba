// The system services on Windows: files through the C library with 64-bit
// offsets (_fseeki64, _ftelli64), created through CreateFileA; folders through
// FindFirstFileA, FindNextFileA and FindClose; the same-file test through
// GetFileInformationByHandle. Both "\" and "/" separate folders.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "dos.h"

namespace seqconv {

namespace {

struct search_closer {
  void operator()(HANDLE search) const { FindClose(search); }
};

struct handle_closer {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using unique_handle = std::unique_ptr<void, handle_closer>;

// The volume and the file index of an existing file; false when it cannot be opened.
bool file_identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  unique_handle owner(handle);
  return GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

std::FILE* dos_file_open(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

std::FILE* dos_file_create(const std::string& path) {
  if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
  // CREATE_NEW: should a file of that name appear meanwhile, creating fails instead of opening it.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) _close(descriptor);
  return file;
}

int dos_file_seek(std::FILE* file, std::int64_t offset, int origin) { return _fseeki64(file, offset, origin); }

std::int64_t dos_file_tell(std::FILE* file) { return _ftelli64(file); }

std::int64_t dos_file_size(std::FILE* file) { return _filelengthi64(_fileno(file)); }

bool dos_same_file(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return file_identity(first, a) && file_identity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool dos_is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A search for the name itself finds its one file without reading the folder
// and tells the name as the folder holds it; a file found under another
// spelling (letter case, a short name) is left to the listing.
bool dos_exact_file(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAA found;
  HANDLE first = FindFirstFileA((folder + name).c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return false;
  FindClose(first);
  constexpr DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & skipped) == 0 && name == found.cFileName;
}

bool dos_list_folder(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAA found;
  HANDLE first = FindFirstFileA((folder + "*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty folder
  std::unique_ptr<void, search_closer> search(first);
  constexpr DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((found.dwFileAttributes & skipped) == 0) names.push_back(found.cFileName);
  } while (FindNextFileA(search.get(), &found));
  return true;
}

}  // namespace seqconv
