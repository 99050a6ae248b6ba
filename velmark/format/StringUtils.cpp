/*
 * Builds output file names from a path, an underscore and a zero-padded number.
 */
#include "format/StringUtils.h"

#include "platform/Paths.h"

std::string PadLeft(const std::string& S, const std::string& Filler, int MinLength) {
  std::string result = S;
  // An empty filler would never lengthen the result, and the loop would not end.
  if (Filler.empty()) return result;
  while (MinLength > static_cast<int>(result.size())) result = Filler + result;
  return result;
}

std::string EntryBaseName(const std::string& ArchiveName, std::int32_t Index) {
  // Index 7 gives "_007"; 1234 stays whole.
  return StripFileExt(ArchiveName) + "_" + PadLeft(std::to_string(Index), "0", 3);
}

std::string PieceFileName(const std::string& EntryFileName, std::int64_t Number, int Digits,
                          const std::string& Extension) {
  return StripFileExt(EntryFileName) + "_" + PadLeft(std::to_string(Number), "0", Digits) + Extension;
}
