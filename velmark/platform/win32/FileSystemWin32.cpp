// Renaming, deleting and finding files through the Win32 calls.
#include "platform/FileSystem.h"

#include <windows.h>
#undef DeleteFile  // the name of ours, not the system's macro

#include <algorithm>

#include "Win32Text.h"
#include "platform/Paths.h"

// An existing target is replaced, and a move to another volume is done as copy and delete.
// errorText is written only on failure.
bool RenameFile(const std::string& from, const std::string& to, std::string& errorText) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
  errorText = SystemErrorText(GetLastError());
  return false;
}

bool DeleteFile(const std::string& name) { return DeleteFileA(name.c_str()) != 0; }

// The folder is joined to names as it stands, so it must end with a separator; a folder that
// cannot be searched gives an empty list.
std::vector<std::string> FindFilesNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && SameFileNameNoCase(data.cFileName, name))
      found.push_back(folder + data.cFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  // The exact spelling sorts first, the rest by byte value: for "a.txt", "a.txt" precedes "A.TXT"
  // although 'A' is the smaller byte.
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    bool aExact = a == folder + name, bExact = b == folder + name;
    return aExact != bExact ? aExact : a < b;
  });
  return found;
}
