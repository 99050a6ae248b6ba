// The MS-DOS program's command line, as SEQCONV.EXE reads it: the bytes are the
// command tail at 80h of its program segment prefix (a length byte, then the
// characters), split into words by the DOS runtime, and the words read by the
// converter's front end (its options and the output's name). Every word must
// lie within the tail, and the list must end where the count says.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzCheck.h"
#include "command_tail.h"
#include "seqconv.h"

namespace {

void Require(bool holds, const char* what) { FuzzCheck(holds, "The command line was split wrongly", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t prefix[msdos::command_tail_size] = {};
  std::memcpy(prefix, data, size < sizeof prefix ? size : sizeof prefix);
  char tail[msdos::command_tail_size];
  char* arguments[msdos::max_arguments + 1];
  char program[] = "SEQCONV";
  const int count = msdos::split_command_tail(prefix, tail, arguments, program);
  Require(count >= 1 && count <= msdos::max_arguments, "a count outside 1 to the most words");
  Require(arguments[0] == program && arguments[count] == nullptr, "a list not ended where its count says");
  for (int i = 1; i < count; ++i) {
    Require(arguments[i] >= tail && arguments[i] < tail + sizeof tail, "a word outside the tail");
    Require(std::memchr(arguments[i], '\0', static_cast<std::size_t>(tail + sizeof tail - arguments[i])) != nullptr,
            "a word without its end");
  }
  seqconv::quiet = 0;
  seqconv::loop = 0;
  seqconv::check_options(count, arguments);
  seqconv::inname = "SONG.XMI";
  seqconv::output_name(count, arguments);
  return 0;
}
