// Directory search over a POSIX folder. The names are delivered sorted without
// regard to case, the order a case-insensitive file system keeps them in, so a
// batch over a folder always runs in the same order.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/DirSearch.h"
#include "platform/Paths.h"

namespace {

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

bool IsPlainFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}


}  // namespace

struct TDirSearch::TState {
  std::vector<std::string> names;
  std::size_t next = 0;
};

TDirSearch::TDirSearch(const std::string& pattern) : state_(std::make_unique<TState>()) {
  std::string folder = ExtractFilePath(pattern);
  std::string namePattern = ExtractFileName(pattern);
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    std::string name = item.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (!MatchesWildcard(name, namePattern) || !IsPlainFile(folder + name)) continue;
    state_->names.push_back(folder + name);
  }
  std::sort(state_->names.begin(), state_->names.end(), LessNoCase);
}

TDirSearch::~TDirSearch() = default;

bool TDirSearch::Next(std::string& name) {
  if (state_->next >= state_->names.size()) return false;
  name = state_->names[state_->next++];
  return true;
}
