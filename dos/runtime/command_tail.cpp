/*
 * Cuts a counted string into a null-ended argument list whose words point into the caller's Tail,
 * which must therefore outlive them.
 */
#include "command_tail.h"

namespace msdos {

int split_command_tail(const std::uint8_t* prefix_tail, char (&tail)[command_tail_size], char* arguments[],
                       char* program) {
  int length = prefix_tail[0];
  // A length byte of 200 is cut to 126, leaving room for the NUL.
  if (length > command_tail_size - 2) length = command_tail_size - 2;
  for (int i = 0; i < length; ++i) tail[i] = static_cast<char>(prefix_tail[1 + i]);
  tail[length] = '\0';
  int count = 0;
  arguments[count++] = program;
  char* at = tail;
  while (count < max_arguments) {
    while (*at == ' ' || *at == '\t' || *at == '\r') ++at;
    if (*at == '\0') break;
    // A quote counts only at a word's start: a"b c" gives a"b and c", while "" gives an empty
    // word.
    bool quoted = *at == '"';
    if (quoted) ++at;
    arguments[count++] = at;
    while (*at != '\0' && *at != '\r' && (quoted ? *at != '"' : *at != ' ' && *at != '\t')) ++at;
    // Stepping past this NUL would scan beyond the copied text.
    if (*at == '\0') break;
    *at++ = '\0';
  }
  arguments[count] = nullptr;
  return count;
}

}  // namespace msdos
