#pragma once

#include <string>

// S with Filler put in front, whole, until it is at least MinLength long.
// An empty filler returns S unchanged.
std::string PadLeft(const std::string& S, const std::string& Filler, int MinLength);
