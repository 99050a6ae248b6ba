/*
 * Keeps a per-thread chain of recorders: the constructor saves the current one and the destructor
 * restores it, so nested recorders must end in reverse order and only the innermost records.
 */
#include "archive/OutputFile.h"

namespace {

thread_local TWrittenFiles* Recorder = nullptr;

}  // namespace

TWrittenFiles::TWrittenFiles() : outer_(Recorder) { Recorder = this; }

TWrittenFiles::~TWrittenFiles() { Recorder = outer_; }

std::optional<std::uint64_t> TWrittenFiles::SumOf(const std::string& Path) const {
  const auto found = sums_.find(Path);
  if (found == sums_.end()) return std::nullopt;
  return found->second;
}

bool TWrittenFiles::Recording() { return Recorder != nullptr; }

void TWrittenFiles::Record(const std::string& Path, const TSum64& Sum) {
  if (Recorder) Recorder->sums_[Path] = Sum.Value();
}
