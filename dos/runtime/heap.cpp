// The heap: the part of the data segment between the uninitialised data and
// the stack (dos/program.ld), handed out by operator new. Blocks carry no
// header: the C++ library's allocator gives the size back when it frees one
// (sized delete), so a note of the converter's queue costs its own 28 bytes.
// Freed blocks of up to 256 bytes wait in a list per size for the next of
// their size; larger ones go to one list in address order, merged with their
// neighbours, and a block freed at the top of the heap lowers the top. When
// nothing fits, the new-handler runs (the converter's "no memory" message), or
// the program ends with a message of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "msdos.h"

extern "C" {
extern char __heap_start[];
extern char __heap_end[];
}

namespace {

constexpr std::size_t granule = 4;
constexpr std::size_t small_limit = 256;

struct free_block {
  std::size_t size;
  free_block* next;
};

free_block* small_lists[small_limit / granule + 1];
free_block* large_list = nullptr;
char* top = nullptr;
std::new_handler handler = nullptr;

std::size_t block_size(std::size_t size) {
  if (size < sizeof(free_block)) size = sizeof(free_block);
  return (size + granule - 1) & ~(granule - 1);
}

void* take_large(std::size_t size) {
  for (free_block** link = &large_list; *link != nullptr; link = &(*link)->next) {
    free_block* block = *link;
    if (block->size < size) continue;
    std::size_t rest = block->size - size;
    if (rest >= sizeof(free_block)) {  // the front is handed out, the rest stays in place
      free_block* left = reinterpret_cast<free_block*>(reinterpret_cast<char*>(block) + size);
      left->size = rest;
      left->next = block->next;
      *link = left;
    } else {
      *link = block->next;
    }
    return block;
  }
  return nullptr;
}

void give_large(char* start, std::size_t size) {
  free_block** link = &large_list;
  while (*link != nullptr && reinterpret_cast<char*>(*link) < start) link = &(*link)->next;
  free_block* block = reinterpret_cast<free_block*>(start);
  block->size = size;
  block->next = *link;
  *link = block;
  if (block->next != nullptr && start + size == reinterpret_cast<char*>(block->next)) {
    block->size += block->next->size;
    block->next = block->next->next;
  }
  // Merge with the block in front, found again from the start of the list.
  for (free_block* before = large_list; before != nullptr && before != block; before = before->next) {
    if (before->next == block && reinterpret_cast<char*>(before) + before->size == start) {
      before->size += block->size;
      before->next = block->next;
      block = before;
      break;
    }
  }
  // The last free block reaching up to the top lowers the top.
  if (reinterpret_cast<char*>(block) + block->size == top) {
    free_block** last = &large_list;
    while (*last != block) last = &(*last)->next;
    *last = nullptr;
    top = reinterpret_cast<char*>(block);
  }
}

void* allocate(std::size_t size) {
  if (top == nullptr) top = __heap_start;
  size = block_size(size);
  if (size <= small_limit) {
    free_block*& list = small_lists[size / granule];
    if (list != nullptr) {
      free_block* block = list;
      list = block->next;
      return block;
    }
  }
  if (void* block = take_large(size)) return block;
  if (static_cast<std::size_t>(__heap_end - top) >= size) {
    void* block = top;
    top += size;
    return block;
  }
  return nullptr;
}

void release(void* pointer, std::size_t size) {
  if (pointer == nullptr) return;
  size = block_size(size);
  if (size <= small_limit) {
    free_block* block = static_cast<free_block*>(pointer);
    block->next = small_lists[size / granule];
    small_lists[size / granule] = block;
  } else {
    give_large(static_cast<char*>(pointer), size);
  }
}

[[noreturn]] void out_of_memory() {
  static const char message[] = "\r\nOut of memory\r\n";
  msdos::write_file(msdos::stderr_handle, message, sizeof message - 1);
  std::exit(1);
}

}  // namespace

namespace std {
new_handler set_new_handler(new_handler next) noexcept {
  new_handler before = handler;
  handler = next;
  return before;
}
new_handler get_new_handler() noexcept { return handler; }
}  // namespace std

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = allocate(size)) return block;
    if (handler == nullptr) out_of_memory();
    handler();
  }
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* pointer, std::size_t size) noexcept { release(pointer, size); }
void operator delete[](void* pointer, std::size_t size) noexcept { release(pointer, size); }
// The size is not known here, so the block stays taken; the C++ library's
// containers always free through the sized form above.
void operator delete(void*) noexcept {}
void operator delete[](void*) noexcept {}
