/*
 * Prints information to standard output without its caption and errors to standard error with
 * theirs, flushing each at once.
 */
#include <cstdio>

#include "platform/Dialogs.h"

void ShowInformation(const std::string&, const std::string& text) {
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

void ShowError(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}
