// The command tail DOS leaves at offset 80h of the program segment prefix,
// made into the words main gets. Plain code over memory, so that it also
// builds for the system the fuzzers run on (fuzz/DosCommandLineFuzz.cpp).
#pragma once

#include <cstdint>

namespace msdos {

// The tail's bytes in the prefix: a length byte, then the characters (DOS
// gives at most 126, with a carriage return behind them).
inline constexpr int command_tail_size = 128;
// The words main can get, the program's name included.
inline constexpr int max_arguments = 32;

// Copies the characters of Prefix_tail (its 128 bytes as DOS left them) into
// Tail, ends them with a NUL and cuts them into words in place: words split at
// blanks, and a word in double quotes may hold blanks. Arguments (room for
// max_arguments + 1 pointers) gets Program, the words and a null pointer;
// returns their count.
int split_command_tail(const std::uint8_t* prefix_tail, char (&tail)[command_tail_size], char* arguments[],
                       char* program);

}  // namespace msdos
