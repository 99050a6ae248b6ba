// A small child program for the process tests: "exit N" ends with code N,
// "crash" ends by an access violation, anything else ends with 42.
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc > 2 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc > 1 && std::strcmp(argv[1], "crash") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  return 42;
}
