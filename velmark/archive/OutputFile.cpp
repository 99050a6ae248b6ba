#include "archive/OutputFile.h"

namespace {

thread_local TWrittenFiles* Recorder = nullptr;

}  // namespace

TWrittenFiles::TWrittenFiles() : outer_(Recorder) { Recorder = this; }

TWrittenFiles::~TWrittenFiles() { Recorder = outer_; }

std::string TWrittenFiles::ChecksumOf(const std::string& Path) const {
  const auto found = sums_.find(Path);
  return found == sums_.end() ? std::string() : found->second;
}

bool TWrittenFiles::Recording() { return Recorder != nullptr; }

void TWrittenFiles::Record(const std::string& Path, const TChecksum& Sum) {
  if (Recorder) Recorder->sums_[Path] = Sum.Text();
}
