/*
 * Asks isatty about standard output for Output, otherwise about standard error.
 */
#include <unistd.h>

#include "platform/Console.h"

bool IsTerminal(TStdStream Stream) {
  return isatty(Stream == TStdStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}
