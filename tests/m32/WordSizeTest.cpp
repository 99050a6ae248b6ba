// The 32-bit build's own check: the type widths its tests rely on, at compile
// time and in the running program (a 4 GiB address space at most).
#include <cstddef>
#include <cstdint>
#include <cstdio>

static_assert(sizeof(void*) == 4 && sizeof(std::size_t) == 4 && sizeof(long) == 4,
              "the 32-bit build must have 32-bit pointers, size_t and long");

int main() {
  const std::size_t widths[] = {sizeof(void*), sizeof(std::size_t), sizeof(long), sizeof(std::ptrdiff_t),
                                sizeof(std::uintptr_t)};
  for (std::size_t width : widths)
    if (width != 4) return std::printf("a width of %zu bytes\n", width), 1;
  std::printf("pointers, size_t and long are 32 bits wide\n");
  return 0;
}
