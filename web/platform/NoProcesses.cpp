// The web build starts no programs: a browser has none to start. The songs'
// converter runs inside the module instead (web/api), so nothing asks for one
// unless a caller does without it; that caller is told so, as a failed start.
#include <cerrno>

#include "platform/Process.h"

struct TChildProcess::TState {};

TChildProcess::TChildProcess() = default;
TChildProcess::~TChildProcess() = default;

bool TChildProcess::Start(const std::string&) {
  lastError_ = ENOSYS;
  return false;
}

bool TChildProcess::WaitForExit() {
  lastError_ = ENOSYS;
  return false;
}
