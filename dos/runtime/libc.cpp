// The few C library functions the programs and the C++ library's headers
// call, written for this runtime: formatted output to the standard handles,
// memory and string functions, character classes, removing a file, and the
// end of the program with the destructors of the global objects. The standard
// output is collected in a small buffer and both standard streams are text:
// "\n" goes out as "\r\n", as DOS expects.
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msdos.h"

namespace {

// A standard stream: the DOS handle it writes to, and its buffer.
struct stream {
  std::uint16_t handle;
  bool buffered;
  std::uint16_t used;
  char buffer[256];
};

stream standard_output = {msdos::stdout_handle, true, 0, {}};
stream standard_error = {msdos::stderr_handle, false, 0, {}};

void flush(stream& s) {
  if (s.used > 0) msdos::write_file(s.handle, s.buffer, s.used);
  s.used = 0;
}

void put_raw(stream& s, char c) {
  if (s.used == sizeof s.buffer) flush(s);
  s.buffer[s.used++] = c;
}

void put(stream& s, char c) {
  if (c == '\n') put_raw(s, '\r');
  put_raw(s, c);
}

void finish(stream& s) {
  if (!s.buffered) flush(s);
}

stream& stream_of(FILE* file) { return *reinterpret_cast<stream*>(file); }

// The destructors of global objects, run by exit in the reverse order.
struct exit_call {
  void (*function)(void*);
  void* argument;
};
constexpr int max_exit_calls = 32;
exit_call exit_calls[max_exit_calls];
int exit_call_count = 0;

// printf's conversions: flags "-" and "0", a width, the sizes h, l, ll and z,
// and d, i, u, x, X, c, s and %.
int format(stream& s, const char* text, std::va_list arguments) {
  int count = 0;
  auto emit = [&](char c) {
    put(s, c);
    ++count;
  };
  for (; *text != '\0'; ++text) {
    if (*text != '%') {
      emit(*text);
      continue;
    }
    ++text;
    bool left = false, zeros = false;
    for (;; ++text) {
      if (*text == '-') {
        left = true;
      } else if (*text == '0') {
        zeros = true;
      } else {
        break;
      }
    }
    int width = 0;
    while (*text >= '0' && *text <= '9') width = width * 10 + (*text++ - '0');
    int longs = 0;
    while (*text == 'l' || *text == 'h' || *text == 'z') {
      if (*text == 'l') ++longs;
      ++text;
    }
    char digits[24];
    int length = 0;
    const char* shown = digits;
    bool negative = false;
    switch (*text) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        std::uint64_t value;
        bool is_signed = *text == 'd' || *text == 'i';
        if (longs >= 2) {
          value = is_signed ? static_cast<std::uint64_t>(va_arg(arguments, long long)) : va_arg(arguments, unsigned long long);
        } else {
          value = is_signed ? static_cast<std::uint64_t>(static_cast<std::int64_t>(va_arg(arguments, int)))
                            : va_arg(arguments, unsigned int);
        }
        if (is_signed && static_cast<std::int64_t>(value) < 0) {
          negative = true;
          value = 0 - value;
        }
        unsigned base = *text == 'x' || *text == 'X' ? 16 : 10;
        const char* symbols = *text == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        char reversed[24];
        int n = 0;
        do {
          reversed[n++] = symbols[value % base];
          value /= base;
        } while (value != 0);
        if (negative) digits[length++] = '-';
        while (n > 0) digits[length++] = reversed[--n];
        break;
      }
      case 'c':
        digits[length++] = static_cast<char>(va_arg(arguments, int));
        break;
      case 's':
        shown = va_arg(arguments, const char*);
        if (shown == nullptr) shown = "(null)";
        length = static_cast<int>(std::strlen(shown));
        break;
      case '%':
        digits[length++] = '%';
        break;
      default:
        return -1;
    }
    int padding = width > length ? width - length : 0;
    if (!left && zeros && *text != 's' && *text != 'c') {
      int at = 0;
      if (negative) emit(shown[at++]);
      while (padding-- > 0) emit('0');
      while (at < length) emit(shown[at++]);
      continue;
    }
    if (!left) while (padding-- > 0) emit(' ');
    for (int at = 0; at < length; ++at) emit(shown[at]);
    if (left) while (padding-- > 0) emit(' ');
  }
  return count;
}

}  // namespace

extern "C" {

FILE* stdout = reinterpret_cast<FILE*>(&standard_output);
FILE* stderr = reinterpret_cast<FILE*>(&standard_error);
void* __dso_handle = nullptr;

int vfprintf(FILE* file, const char* text, std::va_list arguments) {
  stream& s = stream_of(file);
  if (&s == &standard_error) flush(standard_output);  // what came first shows first
  int count = format(s, text, arguments);
  finish(s);
  return count;
}

int printf(const char* text, ...) {
  std::va_list arguments;
  va_start(arguments, text);
  int count = vfprintf(stdout, text, arguments);
  va_end(arguments);
  return count;
}

int fprintf(FILE* file, const char* text, ...) {
  std::va_list arguments;
  va_start(arguments, text);
  int count = vfprintf(file, text, arguments);
  va_end(arguments);
  return count;
}

std::size_t fwrite(const void* bytes, std::size_t size, std::size_t count, FILE* file) {
  stream& s = stream_of(file);
  if (&s == &standard_error) flush(standard_output);
  const char* at = static_cast<const char*>(bytes);
  for (std::size_t i = 0; i < size * count; ++i) put(s, at[i]);
  finish(s);
  return count;
}

int fflush(FILE* file) {
  if (file == nullptr) {
    flush(standard_output);
  } else {
    flush(stream_of(file));
  }
  return 0;
}

int remove(const char* path) noexcept { return msdos::delete_file(path); }

int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  if (exit_call_count == max_exit_calls) return -1;
  exit_calls[exit_call_count++] = {function, argument};
  return 0;
}

[[noreturn]] void exit(int status) noexcept {
  while (exit_call_count > 0) {
    exit_call& call = exit_calls[--exit_call_count];
    call.function(call.argument);
  }
  flush(standard_output);
  msdos::exit_program(static_cast<std::uint8_t>(status));
}

[[noreturn]] void abort() noexcept {
  flush(standard_output);
  msdos::exit_program(3);
}

std::size_t strlen(const char* text) noexcept {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

int strcmp(const char* a, const char* b) noexcept {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int memcmp(const void* a, const void* b, std::size_t count) noexcept {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return x[i] - y[i];
  return 0;
}

// The C++ header declares memchr twice, for const and for plain pointers: the
// one symbol is defined under a name of its own.
void* find_byte(const void* bytes, int value, std::size_t count) noexcept asm("memchr");
void* find_byte(const void* bytes, int value, std::size_t count) noexcept {
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i)
    if (at[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(at + i);
  return nullptr;
}

// Volatile pointers keep the compiler from turning these loops into calls of
// the functions themselves.
void* memcpy(void* to, const void* from, std::size_t count) noexcept {
  volatile unsigned char* t = static_cast<unsigned char*>(to);
  const unsigned char* f = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < count; ++i) t[i] = f[i];
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) noexcept {
  volatile unsigned char* t = static_cast<unsigned char*>(to);
  const unsigned char* f = static_cast<const unsigned char*>(from);
  if (t < f) {
    for (std::size_t i = 0; i < count; ++i) t[i] = f[i];
  } else {
    for (std::size_t i = count; i > 0; --i) t[i - 1] = f[i - 1];
  }
  return to;
}

void* memset(void* to, int value, std::size_t count) noexcept {
  volatile unsigned char* t = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < count; ++i) t[i] = static_cast<unsigned char>(value);
  return to;
}

int isdigit(int c) noexcept { return c >= '0' && c <= '9'; }
int isspace(int c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
int tolower(int c) noexcept { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
int toupper(int c) noexcept { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // extern "C"
