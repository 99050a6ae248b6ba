/*
 * Collects writes in a fixed buffer and empties it before a write that does not fit, so the stream
 * gets the bytes in order.
 */
#include "format/Sink.h"

#include <cstring>

#include "platform/Streams.h"

TStreamSink::TStreamSink(TStream& Stream, std::size_t BufferSize)
    : stream_(Stream), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize)), size_(BufferSize) {}

void TStreamSink::Write(std::span<const std::uint8_t> Bytes) {
  if (Bytes.size() > size_ - used_) {
    Flush();
    if (Bytes.size() >= size_) {  // too large to be worth collecting
      stream_.WriteBuffer(Bytes.data(), Bytes.size());
      return;
    }
  }
  // An empty span may carry a null pointer, which memcpy must not get.
  if (!Bytes.empty()) std::memcpy(buffer_.get() + used_, Bytes.data(), Bytes.size());
  used_ += Bytes.size();
}

void TStreamSink::Flush() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  // Cleared first, so a failed write is not repeated by a later Flush.
  used_ = 0;
  stream_.WriteBuffer(buffer_.get(), count);
}

void TByteWriter::Tag(const char* Text) {
  bytes_.insert(bytes_.end(), Text, Text + std::strlen(Text));
}
