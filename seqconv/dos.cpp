#include "dos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace seqconv {

namespace {

char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool less_without_case(const std::string& a, const std::string& b) {
  bool folded_less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                  [](char x, char y) { return fold(x) < fold(y); });
  bool folded_greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [](char x, char y) { return fold(x) < fold(y); });
  return folded_less || (!folded_greater && a < b);  // names alike but for case: a fixed order
}

bool is_plain_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool open_stream(dos_stream& stream, const std::string& path, const char* mode) {
  stream.file.reset(std::fopen(path.c_str(), mode));
  stream.ended = false;
  return stream.file != nullptr;
}

}  // namespace

bool dos_open(dos_stream& stream, const std::string& path) { return open_stream(stream, path, "rb"); }

bool dos_create(dos_stream& stream, const std::string& path) { return open_stream(stream, path, "wb"); }

void dos_close(dos_stream& stream) { stream.file.reset(); }

int dos_read(dos_stream& stream) {
  int byte = std::getc(stream.file.get());
  if (byte == EOF) {
    stream.ended = true;
    return end_of_input;
  }
  return byte;
}

void dos_write(dos_stream& stream, std::uint8_t byte) { std::putc(byte, stream.file.get()); }

long dos_tell(dos_stream& stream) { return std::ftell(stream.file.get()); }

void dos_seek(dos_stream& stream, long offset, int origin) { std::fseek(stream.file.get(), offset, origin); }

bool dos_same_file(const std::string& first, const std::string& second) {
  std::error_code error;
  bool same = std::filesystem::equivalent(first, second, error);
  return !error && same;
}

std::string dos_name_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dos_folder_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

int find_first(const std::string& pattern, find_record& record) {
  record = find_record{};
  record.folder = dos_folder_part(pattern);
  std::string name_pattern = dos_name_part(pattern);
  std::error_code error;
  std::filesystem::directory_iterator folder(record.folder.empty() ? "." : record.folder, error);
  for (; !error && folder != std::filesystem::directory_iterator(); folder.increment(error)) {
    std::string name = folder->path().filename().string();
    if (name[0] == '.' || !wildcard_match(name, name_pattern)) continue;
    if (is_plain_file(record.folder + name)) record.names.push_back(name);
  }
  std::sort(record.names.begin(), record.names.end(), less_without_case);
  return find_next(record);
}

int find_next(find_record& record) {
  if (record.next >= record.names.size()) return -1;
  record.name = record.names[record.next++];
  return 0;
}

}  // namespace seqconv
