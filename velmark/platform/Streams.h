// Byte streams: a file opened for reading or created afresh, and a stream in
// memory. Positions are absolute byte offsets from the start. ReadBuffer and
// WriteBuffer are exact-length: a short transfer is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Exception.h"

// A read delivered fewer bytes than asked: "Stream read error".
class EReadError : public Exception { using Exception::Exception; };
// A write stored fewer bytes than asked: "Stream write error".
class EWriteError : public Exception { using Exception::Exception; };
// A file could not be opened: "Cannot open file "<full path>". <system text>".
class EFOpenError : public Exception { using Exception::Exception; };
// A file could not be created: "Cannot create file "<full path>". <system text>".
class EFCreateError : public Exception { using Exception::Exception; };

class TStream {
 public:
  virtual ~TStream() = default;

  // Transfer up to count bytes; return how many were moved.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Move to an absolute position counted from the start.
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;

  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);

  // Every byte from the start, the position kept as it was. A stream too large
  // for memory fails with "Stream read error".
  std::vector<std::uint8_t> ReadAll();

  // Little-endian numbers, read exactly.
  std::uint8_t ReadU8();
  std::uint16_t ReadU16();
  std::uint32_t ReadU32();
};

enum class TFileMode {
  OpenRead,  // read access; other readers allowed, writers refused
  Create,    // create the file, emptying and replacing an existing one
};

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override;
  std::int64_t Size() const override;

  const std::string& FileName() const { return fileName_; }

  // Copies up to Count bytes from Source's position to this stream's position
  // inside the system, without passing them through the program, and moves both
  // positions on by what it copied, which it returns: 0 where the system cannot,
  // or when Source holds fewer than Count bytes from its position.
  std::int64_t CopyFrom(TFileStream& Source, std::int64_t Count);

  // The whole file's bytes as they are now, read-only, mapped into memory on the
  // first call and kept until the stream closes. A file too large to map is
  // read instead; one too large for memory fails with "Stream read error".
  std::span<const std::uint8_t> View();

 private:
  struct TView;
  std::string fileName_;
  std::intptr_t handle_ = -1;
  std::unique_ptr<TView> view_;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }

  const std::vector<std::uint8_t>& Data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};
