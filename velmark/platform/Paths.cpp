/*
 * Cuts paths at their last separator and, behind it, at the last dot, and compares names without
 * regard to letter case. The extracting functions all rest on NameStart and ExtStart, so folder
 * part and name joined give the path back. Comparison and wildcard matching share SameLetter and
 * work byte by byte.
 */
#include "Paths.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameLetter(char x, char y) {
  // tolower is undefined for negative values, which a plain char may hold.
  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

bool IsPathSeparator(char c) { return c == '\\' || c == ':' || c == '/'; }

// Index of the first character of the file-name part.
std::size_t NameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i;
  return 0;
}

// Index of the extension's ".", or npos.
std::size_t ExtStart(const std::string& path) {
  std::size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at 4.
  if (dot == std::string::npos || dot < NameStart(path)) return std::string::npos;
  return dot;
}

}  // namespace

bool SameFileNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileExt(const std::string& path) {
  std::size_t dot = ExtStart(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string StripFileExt(const std::string& path) { return path.substr(0, ExtStart(path)); }

std::string ChangeFileExt(const std::string& path, const std::string& newExt) {
  return StripFileExt(path) + newExt;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  // Greedy matching with one backtrack point for the last "*" seen.
  std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // The last star takes one more character and matching resumes behind it: for "aab" and "*ab"
      // the first try fails at the second "a", the next succeeds.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
