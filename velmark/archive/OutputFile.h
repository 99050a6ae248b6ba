// A file an exporter writes: created afresh under its name, filled through a
// buffering sink. Close hands the last bytes to the file and raises any write
// error; a file dropped without Close keeps what reached it before.
//
// While a TWrittenFiles lives on a thread, the files written there are
// recorded with the Sum64 of their bytes (format/Checksum.h), taken on the way
// to the file, so that whoever needs it never reads a file back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "format/Checksum.h"
#include "format/Sink.h"
#include "platform/Streams.h"

class TWrittenFiles {
 public:
  TWrittenFiles();   // records on this thread from now on
  ~TWrittenFiles();  // and no longer
  TWrittenFiles(const TWrittenFiles&) = delete;
  TWrittenFiles& operator=(const TWrittenFiles&) = delete;

  // The Sum64 of the file last written under Path on this thread while
  // recording; none when none was (the file was not written by this process,
  // or not completely).
  std::optional<std::uint64_t> SumOf(const std::string& Path) const;

  // Whether a TWrittenFiles records on this thread.
  static bool Recording();
  // Records the file's checksum, when recording.
  static void Record(const std::string& Path, const TSum64& Sum);

 private:
  std::unordered_map<std::string, std::uint64_t> sums_;
  TWrittenFiles* outer_;
};

class TOutputFile {
 public:
  explicit TOutputFile(const std::string& FileName)
      : name_(FileName), stream_(FileName, TFileMode::Create), sink_(stream_), summed_(sink_, sum_),
        recording_(TWrittenFiles::Recording()) {}

  TSink& Sink() { return recording_ ? static_cast<TSink&>(summed_) : sink_; }
  void Close() {
    sink_.Flush();
    if (recording_) TWrittenFiles::Record(name_, sum_);
  }

 private:
  std::string name_;
  TFileStream stream_;
  TStreamSink sink_;
  TSum64 sum_;
  TSummingSink<TSum64> summed_;
  bool recording_;
};

// Writes Bytes as the whole content of the file FileName.
inline void SaveBytesToFile(const std::string& FileName, std::span<const std::uint8_t> Bytes) {
  TFileStream file(FileName, TFileMode::Create);
  file.WriteBuffer(Bytes.data(), Bytes.size());
  if (TWrittenFiles::Recording()) {
    TSum64 sum;
    sum.Add(Bytes);
    TWrittenFiles::Record(FileName, sum);
  }
}
