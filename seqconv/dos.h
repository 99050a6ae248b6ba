// The operating-system services the converter uses, in the shape of the
// MS-DOS C library: buffered binary byte streams, and a directory search with
// the wildcards "*" and "?" that reports one file after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace seqconv {

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A binary stream; closed (and flushed) when it goes, also at program exit.
// `ended` is set once a read has met the end of the input and stays set
// through later seeks, until the stream is opened again.
struct dos_stream {
  std::unique_ptr<std::FILE, file_closer> file;
  bool ended = false;
};

inline constexpr int end_of_input = -1;

bool dos_open(dos_stream& stream, const std::string& path);    // for reading
bool dos_create(dos_stream& stream, const std::string& path);  // empties an existing file
void dos_close(dos_stream& stream);
int dos_read(dos_stream& stream);  // the next byte, or end_of_input
void dos_write(dos_stream& stream, std::uint8_t byte);
long dos_tell(dos_stream& stream);
void dos_seek(dos_stream& stream, long offset, int origin);  // origin: SEEK_SET, SEEK_CUR, SEEK_END

// Whether two names lead to the same file (same device and inode, whatever
// the spelling); false when either does not exist.
bool dos_same_file(const std::string& first, const std::string& second);

// The name behind the last "/" of a path, and the folder part in front of it
// ("/" included, empty when there is none).
std::string dos_name_part(const std::string& path);
std::string dos_folder_part(const std::string& path);

// Directory search state between find_first and find_next.
struct find_record {
  std::string folder;               // the pattern's folder part, put in front of `name` to open it
  std::string name;                 // the file found, without a folder
  std::vector<std::string> names;   // all matches, in the order they are reported
  std::size_t next = 0;
};

// Plain files (no folders, no hidden dot-files) whose names match the
// pattern's name part without regard to letter case, looked for in the
// pattern's folder part (the current folder when it has none), reported in
// name order without regard to case. Both return 0 with `name` set, or -1
// when there is no (further) file.
int find_first(const std::string& pattern, find_record& record);
int find_next(find_record& record);

bool wildcard_match(const std::string& name, const std::string& pattern);

}  // namespace seqconv
