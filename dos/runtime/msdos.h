// The MS-DOS services (interrupt 21h) the runtime and the programs use, as
// plain functions over near pointers into the data segment. Each returns what
// DOS returns, or -1 (0 for counts) when DOS sets the carry flag; dos_error
// then holds DOS's error code.
#pragma once

#include <cstdint>

namespace msdos {

extern std::uint16_t dos_error;

// Error codes this runtime tells apart.
inline constexpr std::uint16_t error_file_not_found = 2;
inline constexpr std::uint16_t error_path_not_found = 3;
inline constexpr std::uint16_t error_no_more_files = 18;

inline constexpr std::uint16_t stdout_handle = 1;
inline constexpr std::uint16_t stderr_handle = 2;

// File attributes as the directory search reports them.
inline constexpr std::uint8_t attribute_hidden = 0x02;
inline constexpr std::uint8_t attribute_system = 0x04;
inline constexpr std::uint8_t attribute_folder = 0x10;

int open_file(const char* path, std::uint8_t mode);  // mode 0: read, 1: write, 2: both
int create_file(const char* path);                   // a new file; fails when the name exists
int create_or_truncate(const char* path);
int close_file(int handle);
int read_file(int handle, void* bytes, std::uint16_t count);         // bytes read, or -1
int write_file(int handle, const void* bytes, std::uint16_t count);  // bytes written, or -1; count 0 truncates
std::int32_t seek_file(int handle, std::int32_t offset, std::uint8_t origin);  // the new offset, or -1
int delete_file(const char* path);
int file_attributes(const char* path);  // or -1 when there is no such file or folder
int duplicate_handle(int handle);
int force_handle(int handle, int onto);  // points `onto` at what `handle` names
// The full name of a path as DOS spells it (drive, folders, upper case), into 128 bytes.
int true_name(const char* path, char* full);

// The directory search, with its record (the disk transfer area) in our data.
struct find_data {
  std::uint8_t reserved[21];
  std::uint8_t attributes;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];
} __attribute__((packed));
static_assert(sizeof(find_data) == 43);
int find_first(const char* pattern, std::uint8_t attributes, find_data& found);
int find_next(find_data& found);

// Runs a program (its full name) with a command tail of up to 126 characters
// and returns its exit status, or -1 when it could not be started.
int run_program(const char* path, const char* tail);

[[noreturn]] void exit_program(std::uint8_t status);

}  // namespace msdos
