// DOSRUN.EXE, the tests' runner on MS-DOS: COMMAND.COM cannot redirect the
// standard error stream, so this program points handles 1 and 2 at files of
// its own, starts the program and writes its exit status to a third file.
//   DOSRUN ID PROGRAM.EXE [ARGUMENT ...]
// leaves ID.OUT (standard output), ID.ERR (standard error) and ID.ST (the exit
// status in decimal, or "not started"). The arguments reach the program
// joined by single blanks.
#include <cstring>

#include "msdos.h"

namespace {

char name_buffer[16];

const char* file_name(const char* id, const char* extension) {
  std::size_t length = std::strlen(id);
  if (length > 8) length = 8;
  std::memcpy(name_buffer, id, length);
  std::memcpy(name_buffer + length, extension, std::strlen(extension) + 1);
  return name_buffer;
}

void write_text(int handle, const char* text) {
  msdos::write_file(handle, text, static_cast<std::uint16_t>(std::strlen(text)));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    write_text(msdos::stderr_handle, "usage: DOSRUN ID PROGRAM.EXE [ARGUMENT ...]\r\n");
    return 2;
  }
  static char tail[128];
  std::size_t used = 0;
  for (int i = 3; i < argc; ++i) {
    std::size_t length = std::strlen(argv[i]);
    if (used + length + 2 > sizeof tail) break;
    if (used > 0) tail[used++] = ' ';
    std::memcpy(tail + used, argv[i], length);
    used += length;
  }
  tail[used] = '\0';

  int out = msdos::create_or_truncate(file_name(argv[1], ".OUT"));
  int err = msdos::create_or_truncate(file_name(argv[1], ".ERR"));
  int saved_out = msdos::duplicate_handle(msdos::stdout_handle);
  int saved_err = msdos::duplicate_handle(msdos::stderr_handle);
  if (out < 0 || err < 0 || saved_out < 0 || saved_err < 0) return 2;
  msdos::force_handle(out, msdos::stdout_handle);
  msdos::force_handle(err, msdos::stderr_handle);
  int status = msdos::run_program(argv[2], tail);
  msdos::force_handle(saved_out, msdos::stdout_handle);
  msdos::force_handle(saved_err, msdos::stderr_handle);
  const int handles[] = {out, err, saved_out, saved_err};
  for (int handle : handles) msdos::close_file(handle);

  char text[8];
  int at = static_cast<int>(sizeof text) - 1;
  text[at] = '\0';
  int value = status < 0 ? 0 : status;
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int file = msdos::create_or_truncate(file_name(argv[1], ".ST"));
  write_text(file, status < 0 ? "not started" : text + at);
  msdos::close_file(file);
  return 0;
}
