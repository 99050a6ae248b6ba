// The buffered stream, the same on every system: streams in memory, and over a
// file a read window or a write buffer of our own, so that reading on, telling
// the position and seeking back cost no call to the system.
#include <algorithm>

#include "dos.h"

namespace seqconv {

namespace {

// Writes the bytes waiting in a written file's buffer at their offset.
void flush_buffer(dos_stream& stream) {
  if (stream.memory.empty()) return;
  if (stream.file_at != stream.window_start && dos_file_seek(stream.file, stream.window_start, SEEK_SET) < 0) {
    stream.file_at = -1;
  } else {
    std::size_t put = dos_file_write(stream.file, stream.memory.data(), stream.memory.size());
    stream.file_at = stream.window_start + static_cast<std::int64_t>(put);
    stream.file_end = std::max(stream.file_end, stream.file_at);
  }
  stream.memory.clear();
}

void reset(dos_stream& stream) {
  if (stream.is_file()) {
    if (stream.writing) flush_buffer(stream);
    dos_file_close(stream.file);
  }
  stream.file = no_file;
  stream.writing = false;
  stream.memory.clear();
  stream.window_start = 0;
  stream.at = 0;
  stream.ended = false;
  stream.file_at = 0;
  stream.file_end = 0;
}

bool attach(dos_stream& stream, dos_handle file, bool writing) {
  stream.file = file;
  stream.writing = writing;
  if (file == no_file) return false;
  if (!writing) stream.file_end = dos_file_size(file);
  return true;
}

// Reads the window of a file that starts at the current offset; false when
// nothing is left there. The window reaches to the end of the file as it was
// opened (a small song is read in one call), or a little beyond should it
// have grown since.
bool fill_window(dos_stream& stream) {
  std::int64_t left = stream.file_end - stream.at;
  std::size_t wanted = left <= 0 ? std::min<std::size_t>(4096, read_window)
                                 : static_cast<std::size_t>(std::min<std::int64_t>(left, read_window));
  stream.memory.resize(wanted);
  std::size_t got = 0;
  if (stream.file_at == stream.at || dos_file_seek(stream.file, stream.at, SEEK_SET) >= 0) {
    got = dos_file_read(stream.file, stream.memory.data(), wanted);
    stream.file_at = stream.at + static_cast<std::int64_t>(got);
  } else {
    stream.file_at = -1;
  }
  stream.memory.resize(got);
  stream.window_start = stream.at;
  return got > 0;
}

bool in_window(const dos_stream& stream) {
  return stream.at >= stream.window_start &&
         static_cast<std::uint64_t>(stream.at - stream.window_start) < stream.memory.size();
}

}  // namespace

dos_stream::~dos_stream() { reset(*this); }

bool dos_open(dos_stream& stream, const std::string& path) {
  reset(stream);
  return attach(stream, dos_file_open(path), false);
}

bool dos_create(dos_stream& stream, const std::string& path) {
  reset(stream);
  stream.memory.reserve(read_window);  // taken once: growing it step by step touches more memory
  return attach(stream, dos_file_create(path), true);
}

void dos_open_memory(dos_stream& stream, const std::uint8_t* data, std::size_t size) {
  reset(stream);
  if (size > 0) stream.memory.assign(data, data + size);
}

void dos_create_memory(dos_stream& stream) { reset(stream); }

void dos_close(dos_stream& stream) { reset(stream); }

int dos_read(dos_stream& stream) {
  if (!in_window(stream) && !(stream.is_file() && !stream.writing && stream.at >= 0 && fill_window(stream))) {
    stream.ended = true;
    return end_of_input;
  }
  return stream.memory[static_cast<std::size_t>(stream.at++ - stream.window_start)];
}

void dos_write(dos_stream& stream, std::uint8_t byte) {
  if (stream.is_file()) {
    std::int64_t buffer_end = stream.window_start + static_cast<std::int64_t>(stream.memory.size());
    if (stream.at >= stream.window_start && stream.at < buffer_end) {
      stream.memory[static_cast<std::size_t>(stream.at - stream.window_start)] = byte;
    } else {
      if (stream.at != buffer_end || stream.memory.size() >= read_window) {
        flush_buffer(stream);
        stream.window_start = stream.at;
      }
      stream.memory.push_back(byte);
    }
    ++stream.at;
    return;
  }
  std::size_t at = static_cast<std::size_t>(stream.at++);
  if (at < stream.memory.size()) {
    stream.memory[at] = byte;
  } else {
    stream.memory.resize(at);  // a seek beyond the end leaves zeros in between, as in a file
    stream.memory.push_back(byte);
  }
}

std::int64_t dos_tell(dos_stream& stream) { return stream.at; }

void dos_seek(dos_stream& stream, std::int64_t offset, int origin) {
  std::int64_t base = origin == SEEK_SET ? 0 : stream.at;
  if (origin == SEEK_END) {
    if (stream.is_file() && stream.writing) {
      // What the file holds and what waits in the buffer: no call to the system.
      base = std::max(stream.file_end, stream.window_start + static_cast<std::int64_t>(stream.memory.size()));
    } else if (stream.is_file()) {
      base = dos_file_seek(stream.file, 0, SEEK_END);
      if (base < 0) return;
      stream.file_at = base;
    } else {
      base = static_cast<std::int64_t>(stream.memory.size());
    }
  }
  if (base < 0 || base + offset < 0) return;  // a seek in front of the start fails
  stream.at = base + offset;  // a file is sought when its window is filled or its buffer written
}

}  // namespace seqconv
