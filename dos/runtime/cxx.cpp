// The failures the C++ library's containers report, which its headers leave
// to the compiled library: a program without exceptions ends with a message.
// (The other compiled piece it needs, the red-black tree, is tree.cpp.)
#include <cstdlib>
#include <map>

#include "msdos.h"

namespace {

[[noreturn]] void fail(const char* what) {
  static const char prefix[] = "\r\nProgram failure: ";
  msdos::write_file(msdos::stderr_handle, prefix, sizeof prefix - 1);
  std::size_t length = 0;
  while (what[length] != '\0') ++length;
  msdos::write_file(msdos::stderr_handle, what, static_cast<std::uint16_t>(length));
  msdos::write_file(msdos::stderr_handle, "\r\n", 2);
  std::exit(1);
}

}  // namespace

namespace std {

void __throw_bad_alloc() { fail("out of memory"); }
void __throw_bad_array_new_length() { fail("array too long"); }
void __throw_length_error(const char* what) { fail(what); }
void __throw_logic_error(const char* what) { fail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { fail(what); }

}  // namespace std
