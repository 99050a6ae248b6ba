// Directory search through FindFirstFileA, FindNextFileA and FindClose, in the
// order the system delivers the names. The system also matches a pattern
// against each file's short 8.3 name, so "*.lbx" would find "x.lbxx" by its
// short name "X~1.LBX": every long name is checked again against the pattern.
#include "platform/DirSearch.h"

#include <windows.h>

#include <cctype>

#include "platform/Paths.h"

namespace {


constexpr DWORD SkippedAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

struct TDirSearch::TState {
  std::string Folder;
  std::string NamePattern;
  HANDLE Search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA Found;
  bool HaveFound = false;  // Found holds an entry not yet looked at
};

TDirSearch::TDirSearch(const std::string& pattern) : state_(std::make_unique<TState>()) {
  state_->Folder = ExtractFilePath(pattern);
  state_->NamePattern = ExtractFileName(pattern);
  state_->Search = FindFirstFileA(pattern.c_str(), &state_->Found);
  state_->HaveFound = state_->Search != INVALID_HANDLE_VALUE;
}

TDirSearch::~TDirSearch() {
  if (state_->Search != INVALID_HANDLE_VALUE) FindClose(state_->Search);
}

bool TDirSearch::Next(std::string& name) {
  while (state_->HaveFound) {
    const WIN32_FIND_DATAA found = state_->Found;
    state_->HaveFound = FindNextFileA(state_->Search, &state_->Found) != 0;
    if ((found.dwFileAttributes & SkippedAttributes) != 0) continue;
    if (!MatchesWildcard(found.cFileName, state_->NamePattern)) continue;
    name = state_->Folder + found.cFileName;
    return true;
  }
  return false;
}
