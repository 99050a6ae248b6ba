// Message boxes: velmark has no window of its own, so every message is a box
// with one OK button and no icon. When the standard stream the console build
// would print on is redirected to a file or a pipe (a script, a test), the
// same line goes there too, so that a script can read it.
#include "platform/Dialogs.h"

#include <windows.h>

#include <cstdio>

namespace {

bool IsRedirected(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

void ShowInformation(const std::string& caption, const std::string& text) {
  if (IsRedirected(STD_OUTPUT_HANDLE)) {
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
  }
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

void ShowError(const std::string& caption, const std::string& text) {
  if (IsRedirected(STD_ERROR_HANDLE)) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}
