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

void reset(dos_stream& stream) {
  stream.file.reset();
  stream.writing = false;
  stream.memory.clear();
  stream.window_start = 0;
  stream.at = 0;
  stream.ended = false;
}

// Reads the window of a file that starts at the current offset; false when
// nothing is left there.
bool fill_window(dos_stream& stream) {
  stream.memory.resize(read_window);
  std::size_t got = 0;
  if (dos_file_seek(stream.file.get(), stream.at, SEEK_SET) == 0) {
    got = std::fread(stream.memory.data(), 1, read_window, stream.file.get());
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

bool dos_open(dos_stream& stream, const std::string& path) {
  reset(stream);
  stream.file.reset(dos_file_open(path));
  return stream.file != nullptr;
}

bool dos_create(dos_stream& stream, const std::string& path) {
  reset(stream);
  stream.file.reset(dos_file_create(path));
  stream.writing = true;
  return stream.file != nullptr;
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
    std::putc(byte, stream.file.get());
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
    if (stream.file) {
      if (dos_file_seek(stream.file.get(), 0, SEEK_END) != 0) return;
      base = dos_file_tell(stream.file.get());
    } else {
      base = static_cast<std::int64_t>(stream.memory.size());
    }
  }
  if (base < 0 || base + offset < 0) return;  // a seek in front of the start fails
  stream.at = base + offset;
  // A file read seeks when its window is filled again; one written seeks now.
  if (stream.file && stream.writing) dos_file_seek(stream.file.get(), stream.at, SEEK_SET);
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
