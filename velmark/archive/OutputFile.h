// A file an exporter writes: created afresh under its name, filled through a
// buffering sink. Close hands the last bytes to the file and raises any write
// error; a file dropped without Close keeps what reached it before.
#pragma once

#include <string>

#include "format/Sink.h"
#include "platform/Streams.h"

class TOutputFile {
 public:
  explicit TOutputFile(const std::string& FileName) : stream_(FileName, TFileMode::Create), sink_(stream_) {}

  TSink& Sink() { return sink_; }
  void Close() { sink_.Flush(); }

 private:
  TFileStream stream_;
  TStreamSink sink_;
};

// Writes Bytes as the whole content of the file FileName.
inline void SaveBytesToFile(const std::string& FileName, std::span<const std::uint8_t> Bytes) {
  TFileStream file(FileName, TFileMode::Create);
  file.WriteBuffer(Bytes.data(), Bytes.size());
}
