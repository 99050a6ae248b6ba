#pragma once

#include <string>

// Runs the program that the command line names and returns once it has ended
// with exit code 0 or 255. Raises Exception when it cannot be started, when
// its state cannot be read, when it ends with any other code, or when it
// ends abnormally (killed or crashed).
void RunAndWait(const std::string& CommandLine);
