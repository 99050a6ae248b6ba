#pragma once

#include <cstdint>
#include <string>

// S with Filler put in front, whole, until it is at least MinLength long.
// An empty filler returns S unchanged.
std::string PadLeft(const std::string& S, const std::string& Filler, int MinLength);

// Output names. An entry's name: the archive's path without its extension, "_"
// and the entry's index of at least three digits. A piece of an entry (a frame,
// a tile, a sound block): the entry's name without its extension, "_", the
// piece's number of at least Digits digits, and the piece's own extension.
std::string EntryBaseName(const std::string& ArchiveName, std::int32_t Index);
std::string PieceFileName(const std::string& EntryFileName, std::int64_t Number, int Digits,
                          const std::string& Extension);
