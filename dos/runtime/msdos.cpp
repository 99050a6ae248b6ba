// The interrupt 21h calls behind msdos.h. The program's data, heap and stack
// share one segment: DS, ES and SS all hold it, and pointers are offsets in it.
#include "msdos.h"

#include <cstring>

namespace msdos {

// Written only when a call fails and left alone by a success, so it means something only straight
// after a function here has reported failure.
std::uint16_t dos_error = 0;

namespace {

// The registers go in and come back through the same object, so a second call with it starts from
// the first one's results unless it is reset.
struct registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Calls DOS; false (and dos_error set from AX) when it reports a failure.
bool call(registers& r) {
  std::uint8_t carry;
  // The carry flag is saved directly after the interrupt, before other instructions can change it.
  // The "memory" clobber is needed because DOS reads and fills buffers that the compiler sees only
  // as 16-bit numbers.
  asm volatile("int $0x21\n\tsetc %6"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=m"(carry)
               :
               : "memory", "cc");
  if (carry) dos_error = r.ax;
  return !carry;
}

// Keeps the low 16 bits, the offset DOS pairs with DS or ES. Locals work too, since SS is the same
// segment.
std::uint16_t near(const void* pointer) { return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer)); }

std::uint16_t data_segment() {
  std::uint16_t segment;
  asm volatile("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// AX is widened without sign, so a success gives 0 to 65535 (0xFFFF comes back as 65535) and -1
// can only mean failure.
int result(registers& r, std::uint16_t function) {
  r.ax = function;
  return call(r) ? r.ax : -1;
}

}  // namespace

int open_file(const char* path, std::uint8_t mode) {
  registers r;
  r.dx = near(path);
  return result(r, static_cast<std::uint16_t>(0x3D00 | mode));
}

int create_file(const char* path) {
  registers r;
  r.dx = near(path);
  return result(r, 0x5B00);
}

int create_or_truncate(const char* path) {
  registers r;
  r.dx = near(path);
  return result(r, 0x3C00);
}

int close_file(int handle) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  return result(r, 0x3E00) < 0 ? -1 : 0;
}

int read_file(int handle, void* bytes, std::uint16_t count) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = count;
  r.dx = near(bytes);
  return result(r, 0x3F00);
}

int write_file(int handle, const void* bytes, std::uint16_t count) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = count;
  r.dx = near(bytes);
  return result(r, 0x4000);
}

std::int32_t seek_file(int handle, std::int32_t offset, std::uint8_t origin) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  // DOS takes the offset split over CX:DX: -2 is 0xFFFFFFFE, so CX gets 0xFFFF and DX 0xFFFE. The
  // new position comes back in DX:AX.
  r.cx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16);
  r.dx = static_cast<std::uint16_t>(offset);
  if (result(r, static_cast<std::uint16_t>(0x4200 | origin)) < 0) return -1;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r.dx) << 16 | r.ax);
}

int delete_file(const char* path) {
  registers r;
  r.dx = near(path);
  return result(r, 0x4100) < 0 ? -1 : 0;
}

int file_attributes(const char* path) {
  registers r;
  r.dx = near(path);
  if (result(r, 0x4300) < 0) return -1;
  // The attributes arrive in CX; AX only serves the failure check.
  return r.cx;
}

int duplicate_handle(int handle) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  return result(r, 0x4500);
}

int force_handle(int handle, int onto) {
  registers r;
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = static_cast<std::uint16_t>(onto);
  return result(r, 0x4600) < 0 ? -1 : 0;
}

int true_name(const char* path, char* full) {
  registers r;
  r.si = near(path);
  r.di = near(full);
  return result(r, 0x6000) < 0 ? -1 : 0;
}

int find_first(const char* pattern, std::uint8_t attributes, find_data& found) {
  registers r;
  r.dx = near(&found);
  result(r, 0x1A00);  // the search record goes to `found`
  r = registers{};
  r.cx = attributes;
  r.dx = near(pattern);
  return result(r, 0x4E00) < 0 ? -1 : 0;
}

int find_next(find_data& found) {
  registers r;
  // The transfer address is one setting for the whole program, so it is set again before each
  // step. `found` must still hold what the previous step left, as DOS continues the search from
  // it.
  r.dx = near(&found);
  result(r, 0x1A00);
  r = registers{};
  return result(r, 0x4F00) < 0 ? -1 : 0;
}

int run_program(const char* path, const char* tail) {
  // The command tail as DOS keeps it: a length byte, the text, a carriage return.
  static char command[128];
  std::size_t length = std::strlen(tail);
  // 126 characters plus the length byte and the carriage return fill the 128 bytes exactly.
  if (length > 126) return -1;
  // The count leaves out the carriage return: "A B" is stored as 3, 'A', ' ', 'B', '\r'.
  command[0] = static_cast<char>(length);
  std::memcpy(command + 1, tail, length);
  command[1 + length] = '\r';
  static std::uint8_t empty_fcb[37];
  struct {
    std::uint16_t environment;  // 0: a copy of ours
    std::uint16_t tail_offset, tail_segment;
    std::uint16_t fcb1_offset, fcb1_segment;
    std::uint16_t fcb2_offset, fcb2_segment;
  } __attribute__((packed)) block = {0, near(command), data_segment(), near(empty_fcb), data_segment(),
                                     near(empty_fcb), data_segment()};
  registers r;
  r.dx = near(path);
  r.bx = near(&block);
  if (result(r, 0x4B00) < 0) return -1;
  r = registers{};
  result(r, 0x4D00);
  // The low byte is the child's exit status; the high byte tells how it ended and is dropped.
  return r.ax & 0xFF;
}

void exit_program(std::uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | status)));
  __builtin_unreachable();
}

}  // namespace msdos
