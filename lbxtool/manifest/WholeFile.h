// Whole files for pack and the manifest: read in one piece, and written under
// a scratch name that replaces the target only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest entry an archive can hold, and so the largest file read whole.
constexpr std::int64_t LargestEntry = 0x7FFFFFFF;

// The whole content of a file. Files larger than an entry can be are refused.
std::vector<std::uint8_t> ReadWholeFile(const std::string& Path);

// Writes Text as the file Path: under Path with ".part" behind it, then moved
// into place, so the file replaces its name and never writes through a link.
// What names the file in a refusal ("the manifest").
void SaveTextReplacing(const std::string& Path, const std::string& Text, const std::string& What);
