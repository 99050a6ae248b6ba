/*
 * Turns error codes and file names into strings without reporting failure: an error code with no
 * system text yields its number, and an unresolved name comes back unchanged.
 */
#include "Win32Text.h"

#include <vector>

std::string SystemErrorText(DWORD error) {
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer), 0,
                     nullptr);
  // Copied before LocalFree releases the buffer that FormatMessageA allocated.
  std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "System error " + std::to_string(error);
  return text;
}

std::string FullPathOf(const std::string& name) {
  const DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return name;
  std::vector<char> buffer(needed + 1);
  const DWORD length = GetFullPathNameA(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  // Success gives the length without the terminating null, so a length of at least the buffer's
  // size means the path outgrew it between the calls.
  return length == 0 || length >= buffer.size() ? name : std::string(buffer.data(), length);
}
