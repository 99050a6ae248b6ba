/*
 * Pads a string by whole fillers, so "c" with "ab" to 4 gives "ababc".
 */
#include "StringUtils.h"

std::string PadLeft(const std::string& S, const std::string& Filler, int MinLength) {
  std::string result = S;
  if (Filler.empty()) return result;
  while (MinLength > static_cast<int>(result.size())) result = Filler + result;
  return result;
}
