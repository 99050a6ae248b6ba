// A small child program for the process tests: "exit N" ends with code N,
// "crash" ends by an access violation, "console" ends with 0 when it was given
// no console and 1 when it was, "desktop" opens the desktop and waits until it
// is killed (under wine the desktop, a process of its own, then stays for the
// programs run meanwhile), "texts CAPTION" prints the text of every control of
// the window so captioned (waiting up to a minute for it) and ends with 0, or
// with 1 when no such window came; anything else ends with 42.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK PrintText(HWND control, LPARAM) {
  char text[512] = {};
  GetWindowTextA(control, text, sizeof text);
  std::printf("%s\n", text);
  return TRUE;
}

int PrintTextsOf(const char* caption) {
  for (int tries = 0; tries < 600; ++tries) {
    if (HWND window = FindWindowA(nullptr, caption)) {
      EnumChildWindows(window, PrintText, 0);
      std::fflush(stdout);
      return 0;
    }
    Sleep(100);
  }
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 2 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc > 2 && std::strcmp(argv[1], "texts") == 0) return PrintTextsOf(argv[2]);
  if (argc > 1 && std::strcmp(argv[1], "console") == 0) return GetConsoleCP() == 0 ? 0 : 1;
  if (argc > 1 && std::strcmp(argv[1], "desktop") == 0) {
    GetDesktopWindow();
    Sleep(INFINITE);
  }
  if (argc > 1 && std::strcmp(argv[1], "crash") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  return 42;
}
