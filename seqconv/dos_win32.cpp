// The system services on Windows: files as handles (CreateFileA, ReadFile,
// WriteFile, SetFilePointerEx, GetFileSizeEx, CloseHandle); folders through
// FindFirstFileA, FindNextFileA and FindClose; the same-file test through
// GetFileInformationByHandle. Both "\" and "/" separate folders.
#include <windows.h>

#include <algorithm>
#include <memory>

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

dos_handle dos_file_open(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? no_file : reinterpret_cast<dos_handle>(handle);
}

dos_handle dos_file_create(const std::string& path) {
  if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return no_file;
  // CREATE_NEW: should a file of that name appear meanwhile, creating fails instead of opening it.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  return handle == INVALID_HANDLE_VALUE ? no_file : reinterpret_cast<dos_handle>(handle);
}

std::size_t dos_file_read(dos_handle file, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(file), bytes + done, wanted, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

std::size_t dos_file_write(dos_handle file, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes + done, wanted, &put, nullptr) || put == 0) break;
    done += put;
  }
  return done;
}

std::int64_t dos_file_seek(dos_handle file, std::int64_t offset, int origin) {
  static_assert(SEEK_SET == FILE_BEGIN && SEEK_CUR == FILE_CURRENT && SEEK_END == FILE_END);
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(file), distance, &position, static_cast<DWORD>(origin))) return -1;
  return position.QuadPart;
}

std::int64_t dos_file_size(dos_handle file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(reinterpret_cast<HANDLE>(file), &size) ? size.QuadPart : -1;
}

void dos_file_close(dos_handle file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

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
