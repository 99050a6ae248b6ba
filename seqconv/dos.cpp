// The part of the system services that is the same on every system: streams
// in memory, the dispatch between files and memory, names and wildcards, and
// which files the directory search reports.
#include "dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace seqconv {

namespace {

char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equal_without_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

bool less_without_case(const std::string& a, const std::string& b) {
  bool folded_less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                  [](char x, char y) { return fold(x) < fold(y); });
  bool folded_greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [](char x, char y) { return fold(x) < fold(y); });
  return folded_less || (!folded_greater && a < b);  // names alike but for case: a fixed order
}

bool has_wildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Writes the bytes waiting in a written file's buffer at their offset.
void flush_buffer(dos_stream& stream) {
  if (stream.memory.empty()) return;
  std::FILE* file = stream.file.get();
  if (stream.file_at != stream.window_start && dos_file_seek(file, stream.window_start, SEEK_SET) != 0) {
    stream.file_at = -1;
  } else {
    std::size_t put = std::fwrite(stream.memory.data(), 1, stream.memory.size(), file);
    stream.file_at = stream.window_start + static_cast<std::int64_t>(put);
    stream.file_end = std::max(stream.file_end, stream.file_at);
  }
  stream.memory.clear();
}

void reset(dos_stream& stream) {
  if (stream.file && stream.writing) flush_buffer(stream);
  stream.file.reset();
  stream.writing = false;
  stream.memory.clear();
  stream.window_start = 0;
  stream.at = 0;
  stream.ended = false;
  stream.file_at = 0;
  stream.file_end = 0;
}

// Our own window or buffer stands in for the C library's, so a read or write of
// it goes to the system directly, without a copy through a second buffer.
bool attach(dos_stream& stream, std::FILE* file, bool writing) {
  stream.file.reset(file);
  stream.writing = writing;
  if (file == nullptr) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (!writing) stream.file_end = dos_file_size(file);
  return true;
}

// Reads the window of a file that starts at the current offset; false when
// nothing is left there. The window reaches to the end of the file as it was
// opened (a small song is read in one call), or a little beyond should it
// have grown since.
bool fill_window(dos_stream& stream) {
  std::int64_t left = stream.file_end - stream.at;
  std::size_t wanted = left <= 0 ? 4096 : static_cast<std::size_t>(std::min<std::int64_t>(left, read_window));
  stream.memory.resize(wanted);
  std::size_t got = 0;
  if (stream.file_at == stream.at || dos_file_seek(stream.file.get(), stream.at, SEEK_SET) == 0) {
    got = std::fread(stream.memory.data(), 1, wanted, stream.file.get());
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
  if (!in_window(stream) && !(stream.file && !stream.writing && stream.at >= 0 && fill_window(stream))) {
    stream.ended = true;
    return end_of_input;
  }
  return stream.memory[static_cast<std::size_t>(stream.at++ - stream.window_start)];
}

void dos_write(dos_stream& stream, std::uint8_t byte) {
  if (stream.file) {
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
    if (stream.file && stream.writing) {
      // What the file holds and what waits in the buffer: no call to the system.
      base = std::max(stream.file_end, stream.window_start + static_cast<std::int64_t>(stream.memory.size()));
    } else if (stream.file) {
      if (dos_file_seek(stream.file.get(), 0, SEEK_END) != 0) return;
      base = dos_file_tell(stream.file.get());
      stream.file_at = base;
    } else {
      base = static_cast<std::int64_t>(stream.memory.size());
    }
  }
  if (base < 0 || base + offset < 0) return;  // a seek in front of the start fails
  stream.at = base + offset;  // a file is sought when its window is filled or its buffer written
}

std::string dos_name_part(const std::string& path) {
  auto separator = std::find_if(path.rbegin(), path.rend(), dos_is_separator);
  return std::string(separator.base(), path.end());
}

std::string dos_folder_part(const std::string& path) {
  auto separator = std::find_if(path.rbegin(), path.rend(), dos_is_separator);
  return std::string(path.begin(), separator.base());
}

bool wildcard_match(const std::string& name, const std::string& pattern) {
  // Greedy matching that goes back to the last "*" on a mismatch.
  std::size_t n = 0, p = 0, star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::size_t folder_listings = 0;

int find_first(const std::string& pattern, find_record& record) {
  record = find_record{};
  record.folder = dos_folder_part(pattern);
  std::string wanted = dos_name_part(pattern);
  if (wanted.empty()) return find_next(record);
  if (!has_wildcards(wanted) && dos_exact_file(record.folder, wanted)) {
    record.names.push_back(wanted);
    return find_next(record);
  }
  std::vector<std::string> files;
  ++folder_listings;
  if (!dos_list_folder(record.folder, files)) return find_next(record);

  if (has_wildcards(wanted)) {
    for (std::string& name : files) {
      if (wildcard_match(name, wanted)) record.names.push_back(std::move(name));
    }
    std::sort(record.names.begin(), record.names.end(), less_without_case);
  } else if (std::find(files.begin(), files.end(), wanted) != files.end()) {
    record.names.push_back(wanted);
  } else {
    for (std::string& name : files) {
      if (equal_without_case(name, wanted)) record.names.push_back(std::move(name));
    }
    if (record.names.size() > 1) record.names.clear();  // which one was meant cannot be told
  }
  return find_next(record);
}

int find_next(find_record& record) {
  if (record.next >= record.names.size()) return -1;
  record.name = record.names[record.next++];
  return 0;
}

}  // namespace seqconv
