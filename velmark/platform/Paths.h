// Splitting file paths. A path's folder part ends at its last separator; "\" and ":" separate
// as on the original system, and "/" does too so that paths of this system work as well.
#pragma once

#include <string>

// Whether a name matches a pattern with the wildcards "*" and "?", without regard to letter case.
bool MatchesWildcard(const std::string& name, const std::string& pattern);
// Whether two file names are the same without regard to letter case (A-Z, a-z).
bool SameFileNameNoCase(const std::string& a, const std::string& b);

// The text behind the last separator.
std::string ExtractFileName(const std::string& path);
// The text up to and including the last separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The text from the last "." that no separator follows ("" when there is none).
std::string ExtractFileExt(const std::string& path);
// The path with its extension taken away.
std::string StripFileExt(const std::string& path);
// The path with its extension replaced (or newExt appended when it has none).
std::string ChangeFileExt(const std::string& path, const std::string& newExt);
