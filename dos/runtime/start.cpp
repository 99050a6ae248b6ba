// What runs between the start-up code and main: the program keeps only the
// memory it needs (the rest is free for a program it starts), the command
// tail becomes argc and argv, the global constructors run, and main's result
// is the exit status.
#include <cstdint>
#include <cstdlib>

#include "command_tail.h"
#include "msdos.h"

extern "C" {
using constructor = void (*)();
extern constructor __init_array_start[];
extern constructor __init_array_end[];
}

int main(int argc, char* argv[]);

namespace {

char tail[msdos::command_tail_size];
char* arguments[msdos::max_arguments + 1];
char program_name[] = "PROGRAM";

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t byte;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(byte)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
  return byte;
}

// Gives back what DOS allotted beyond the data segment: the PSP, the code, and
// 64 KiB of data segment stay.
void keep_own_memory(std::uint16_t psp) {
  std::uint16_t data_segment;
  asm volatile("movw %%ds, %0" : "=r"(data_segment));
  std::uint16_t paragraphs = static_cast<std::uint16_t>(data_segment - psp + 0x1000);
  asm volatile("pushw %%es\n\tmovw %1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+b"(paragraphs)
               : "r"(psp), "a"(std::uint16_t{0x4A00})
               : "memory", "cc");
}

// The words of the command tail, as main gets them.
int split_tail(std::uint16_t psp) {
  std::uint8_t prefix_tail[msdos::command_tail_size];
  for (int i = 0; i < msdos::command_tail_size; ++i)
    prefix_tail[i] = far_byte(psp, static_cast<std::uint16_t>(0x80 + i));
  return msdos::split_command_tail(prefix_tail, tail, arguments, program_name);
}

}  // namespace

extern "C" [[noreturn]] void dos_start(std::uint32_t psp) {
  keep_own_memory(static_cast<std::uint16_t>(psp));
  int argc = split_tail(static_cast<std::uint16_t>(psp));
  for (constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  std::exit(main(argc, arguments));
}
