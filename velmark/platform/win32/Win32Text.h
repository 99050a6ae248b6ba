// Helpers the Win32 backend shares: the system's text for an error code, and
// a handle that closes itself.
#pragma once

#include <windows.h>

#include <string>

// The system's own words for an error code (FormatMessageA), without the line end.
std::string SystemErrorText(DWORD error);

// The full path of a name as the system resolves it (GetFullPathNameA); the name itself when that fails.
std::string FullPathOf(const std::string& name);

class THandle {
 public:
  explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  void Close() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};
