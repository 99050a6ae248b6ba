// The system services on MS-DOS, through interrupt 21h (dos/runtime/msdos.h):
// files as DOS handles with 32-bit offsets, the directory search for folders
// and single names, the same-file test through the names DOS gives in full.
// Names are upper case and 8.3 on DOS; "\", "/" and the ":" behind a drive
// letter separate folders.
#include <cstring>

#include "dos.h"
#include "msdos.h"

namespace seqconv {

namespace {

constexpr std::uint8_t skipped = msdos::attribute_hidden | msdos::attribute_system | msdos::attribute_folder;
constexpr std::size_t chunk = 0x8000;  // one read or write call moves at most this much

bool full_name(const std::string& path, char (&full)[128]) {
  return path.size() < 128 && msdos::true_name(path.c_str(), full) == 0;
}

}  // namespace

dos_handle dos_file_open(const std::string& path) {
  int handle = msdos::open_file(path.c_str(), 0);
  return handle < 0 ? no_file : handle;
}

dos_handle dos_file_create(const std::string& path) {
  if (msdos::delete_file(path.c_str()) != 0 && msdos::dos_error != msdos::error_file_not_found) return no_file;
  int handle = msdos::create_file(path.c_str());  // fails should a file of that name appear meanwhile
  return handle < 0 ? no_file : handle;
}

std::size_t dos_file_read(dos_handle file, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    std::size_t wanted = count - done < chunk ? count - done : chunk;
    int got = msdos::read_file(static_cast<int>(file), bytes + done, static_cast<std::uint16_t>(wanted));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t dos_file_write(dos_handle file, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {  // never a write of 0 bytes: that would cut the file short
    std::size_t wanted = count - done < chunk ? count - done : chunk;
    int put = msdos::write_file(static_cast<int>(file), bytes + done, static_cast<std::uint16_t>(wanted));
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

std::int64_t dos_file_seek(dos_handle file, std::int64_t offset, int origin) {
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;  // DOS files end before 4 GiB
  std::int32_t at = msdos::seek_file(static_cast<int>(file), static_cast<std::int32_t>(offset), static_cast<std::uint8_t>(origin));
  return at < 0 ? -1 : at;
}

std::int64_t dos_file_size(dos_handle file) {
  std::int32_t here = msdos::seek_file(static_cast<int>(file), 0, SEEK_CUR);
  std::int32_t end = msdos::seek_file(static_cast<int>(file), 0, SEEK_END);
  if (here < 0 || end < 0 || msdos::seek_file(static_cast<int>(file), here, SEEK_SET) < 0) return -1;
  return end;
}

void dos_file_close(dos_handle file) { msdos::close_file(static_cast<int>(file)); }

bool dos_same_file(const std::string& first, const std::string& second) {
  char a[128], b[128];
  return msdos::file_attributes(first.c_str()) >= 0 && msdos::file_attributes(second.c_str()) >= 0 &&
         full_name(first, a) && full_name(second, b) && std::strcmp(a, b) == 0;
}

bool dos_is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// DOS finds the name whatever its case and reports it as the folder holds it
// (upper case): only a name spelt that way counts as exact here; another
// spelling is left to the listing, which finds it as the one case variant.
bool dos_exact_file(const std::string& folder, const std::string& name) {
  msdos::find_data found;
  return msdos::find_first((folder + name).c_str(), 0, found) == 0 && (found.attributes & skipped) == 0 &&
         name == found.name;
}

bool dos_list_folder(const std::string& folder, std::vector<std::string>& names) {
  msdos::find_data found;
  if (msdos::find_first((folder + "*.*").c_str(), 0, found) != 0) {
    return msdos::dos_error == msdos::error_no_more_files || msdos::dos_error == msdos::error_file_not_found;
  }
  do {
    if ((found.attributes & skipped) == 0) names.push_back(found.name);
  } while (msdos::find_next(found) == 0);
  return true;
}

}  // namespace seqconv
