// The operating-system services the converter uses, in the shape of the
// MS-DOS C library: buffered binary byte streams, and a directory search with
// the wildcards "*" and "?" that reports one file after another.
//
// What is the same on every system lies in two files of its own: the buffered
// stream (dos_stream.cpp: streams in memory, read windows and write buffers)
// and the directory search (dos_find.cpp: names, wildcards, the order of the
// search). The system's own part, the file and folder calls declared at the
// end, comes from one backend, chosen when the build is configured:
// dos_posix.cpp, dos_win32.cpp or dos_msdos.cpp (the MS-DOS program, built
// by dos/). File offsets are 64-bit throughout, also in a 32-bit program;
// MS-DOS itself ends files before 4 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace seqconv {

// A file as the backend hands it out: the system's own handle (a POSIX file
// descriptor, a Win32 handle, an MS-DOS file handle), or no_file.
using dos_handle = std::intptr_t;
inline constexpr dos_handle no_file = -1;

// A binary stream over a file or over bytes in memory; a file is closed (and
// what is written flushed) when the stream goes, also at program exit. A file
// read is taken in windows of up to `read_window` bytes, so that reading on,
// telling the position and seeking back within the window cost no call to the
// system. A file written collects its bytes in a buffer of up to `read_window`
// bytes, written out when it is full, when a write lands outside it, and when
// the stream is closed: a song's output, header rewritten at the end, reaches
// the file in one write. `ended` is set once a read has met the end of the
// input and stays set through later seeks, until the stream is opened again.
struct dos_stream {
  dos_stream() = default;
  dos_stream(const dos_stream&) = delete;
  dos_stream& operator=(const dos_stream&) = delete;
  ~dos_stream();

  bool is_file() const { return file != no_file; }

  dos_handle file = no_file;         // the file, or no_file for a stream in memory
  bool writing = false;              // a file created for writing
  std::vector<std::uint8_t> memory;  // the bytes in memory, or the window or buffer of a file
  std::int64_t window_start = 0;     // the offset of memory[0]: 0 unless a file is read or written
  std::int64_t at = 0;               // the current offset
  bool ended = false;
  std::int64_t file_at = 0;   // where the system's file position stands, or -1 when not known
  std::int64_t file_end = 0;  // a file read: its size when opened; one written: the end of what it holds
};

// On MS-DOS the window and the buffer share one 64 KiB segment with the
// program's other data, so they are smaller there; the output is the same.
#ifdef SEQCONV_MSDOS
inline constexpr std::size_t read_window = 4096;
#else
inline constexpr std::size_t read_window = 65536;
#endif

inline constexpr int end_of_input = -1;

bool dos_open(dos_stream& stream, const std::string& path);    // for reading
bool dos_create(dos_stream& stream, const std::string& path);  // replaces a file of that name
void dos_open_memory(dos_stream& stream, const std::uint8_t* data, std::size_t size);  // reads a copy
void dos_create_memory(dos_stream& stream);  // an empty stream in memory to write to
void dos_close(dos_stream& stream);
int dos_read(dos_stream& stream);  // the next byte, or end_of_input
void dos_write(dos_stream& stream, std::uint8_t byte);
std::int64_t dos_tell(dos_stream& stream);
void dos_seek(dos_stream& stream, std::int64_t offset, int origin);  // origin: SEEK_SET, SEEK_CUR, SEEK_END

// Whether two names lead to the same file (whatever the spelling); false when
// either does not exist.
bool dos_same_file(const std::string& first, const std::string& second);

// Whether the character separates folders in a path: "/", and on Windows also
// "\" and the ":" behind a drive letter.
bool dos_is_separator(char c);

// The name behind the last separator of a path, and the folder part in front
// of it (separator included, empty when there is none).
std::string dos_name_part(const std::string& path);
std::string dos_folder_part(const std::string& path);

// The names of the plain files in a folder ("" for the current folder) that
// the system does not hide: no folders, no hidden or system files (on POSIX
// the hidden ones are the dot-files). False when the folder cannot be read.
bool dos_list_folder(const std::string& folder, std::vector<std::string>& names);

// Whether the folder ("" for the current one) holds a file of exactly this
// name that dos_list_folder would report: one look-up of the name, the folder
// itself is not read.
bool dos_exact_file(const std::string& folder, const std::string& name);

// How often find_first has read a whole folder since the program started: the
// tests see by it that an exact name is opened without a listing.
extern std::size_t folder_listings;

// Directory search state between find_first and find_next.
struct find_record {
  std::string folder;               // the pattern's folder part, put in front of `name` to open it
  std::string name;                 // the file found, without a folder
  std::vector<std::string> names;   // all matches, in the order they are reported
  std::size_t next = 0;
};

// Looks for the pattern's name part among the files dos_list_folder reports
// for the pattern's folder part. A name with the wildcards "*" or "?" matches
// without regard to letter case, and all matches are reported in name order
// without regard to case. A name without wildcards names one file: the file of
// exactly that name, or else the one file whose name differs from it only in
// case; two or more such files and none of the exact name count as none. The
// exact name is looked up by itself; the folder is read only when it is not
// there, so a song converted in a folder of thousands of files costs no more
// than in an empty one.
// Both return 0 with `name` set, or -1 when there is no (further) file.
int find_first(const std::string& pattern, find_record& record);
int find_next(find_record& record);

bool wildcard_match(const std::string& name, const std::string& pattern);

// The file services under the streams, from the backend. dos_file_create
// removes a file or link of that name first and makes a new file, so an output
// never writes through a link into another file. Reads and writes return the
// bytes moved (fewer only at the end of the file or on a failure); a seek
// returns the new offset or -1.
dos_handle dos_file_open(const std::string& path);
dos_handle dos_file_create(const std::string& path);
std::size_t dos_file_read(dos_handle file, std::uint8_t* bytes, std::size_t count);
std::size_t dos_file_write(dos_handle file, const std::uint8_t* bytes, std::size_t count);
std::int64_t dos_file_seek(dos_handle file, std::int64_t offset, int origin);
std::int64_t dos_file_size(dos_handle file);  // -1 when the system cannot tell
void dos_file_close(dos_handle file);

}  // namespace seqconv
