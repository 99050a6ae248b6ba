// The checks a fuzz entry makes of its own: a check that fails is a finding,
// said on standard error and ended with abort, which libFuzzer keeps as a
// crash. No dependency, so the entries that link nothing of velmark use it too.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFinding(const char* Fuzzer, const char* What) {
  std::fprintf(stderr, "%s: %s\n", Fuzzer, What);
  std::abort();
}

inline void FuzzCheck(bool Holds, const char* Fuzzer, const char* What) {
  if (!Holds) FuzzFinding(Fuzzer, What);
}
