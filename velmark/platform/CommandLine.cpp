// Splitting a command line into arguments, the same way on every system.
#include "platform/Process.h"

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
  std::vector<std::string> args;
  std::string current;
  // inArgument is separate from current being empty: a pair of quotes yields an empty argument, a
  // run of blanks none.
  bool inArgument = false, quoted = false;
  for (std::size_t i = 0; i < CommandLine.size(); ++i) {
    char c = CommandLine[i];
    // A backslash is special only before a quote, where both become a literal quote and quoted
    // stays as it is.
    if (c == '\\' && i + 1 < CommandLine.size() && CommandLine[i + 1] == '"') {
      current += '"';
      ++i;
      inArgument = true;
    } else if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(current);
  return args;
}
