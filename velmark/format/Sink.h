// Where encoders put their bytes: a file (through a byte stream) or memory.
// Encoders write through a sink and never learn which one it is, so the same
// code makes the files on disk and the bytes the tests look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TStream;

class TSink {
 public:
  virtual ~TSink() = default;
  virtual void Write(std::span<const std::uint8_t> Bytes) = 0;
  void Write(const std::string& Text) {
    Write({reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()});
  }
};

class TMemorySink : public TSink {
 public:
  void Write(std::span<const std::uint8_t> Bytes) override { Data.insert(Data.end(), Bytes.begin(), Bytes.end()); }
  using TSink::Write;
  std::vector<std::uint8_t> Data;
};

// Collects small writes and hands them on to the stream in large pieces. Flush
// (or Close) must be called once the last byte is in: a write error there is
// raised, while the destructor drops what is left unwritten. The buffer is
// taken uncleared: a batch makes one sink per output file, and clearing its
// 256 KiB each time cost more than all the converting.
class TStreamSink : public TSink {
 public:
  explicit TStreamSink(TStream& Stream, std::size_t BufferSize = 256 * 1024);
  ~TStreamSink() override = default;
  TStreamSink(const TStreamSink&) = delete;
  TStreamSink& operator=(const TStreamSink&) = delete;

  void Write(std::span<const std::uint8_t> Bytes) override;
  using TSink::Write;
  void Flush();

 private:
  TStream& stream_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// Little-endian numbers and tags appended to a byte vector, for the fixed
// headers of the files the encoders write.
class TByteWriter {
 public:
  void U8(std::uint8_t Value) { bytes_.push_back(Value); }
  void U16(std::uint16_t Value) { Number(Value, 2); }
  void U32(std::uint32_t Value) { Number(Value, 4); }
  void Tag(const char* Text);  // the characters of Text, without its terminating zero
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  void Number(std::uint32_t Value, int Width) {
    for (int i = 0; i < Width; ++i) bytes_.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};
