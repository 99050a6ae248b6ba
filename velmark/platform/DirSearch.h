// Searching a folder for plain files whose names match a pattern with the
// wildcards "*" and "?". Names match without regard to letter case, folders
// and hidden files are passed over, and the names come in the order the
// search delivers them, one by one.
#pragma once

#include <memory>
#include <string>

class TDirSearch {
 public:
  // pattern: a file-name pattern, optionally behind a folder part.
  explicit TDirSearch(const std::string& pattern);
  ~TDirSearch();
  TDirSearch(const TDirSearch&) = delete;
  TDirSearch& operator=(const TDirSearch&) = delete;

  // The next matching name (with the pattern's folder part in front); false when none is left.
  bool Next(std::string& name);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
