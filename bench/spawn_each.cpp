// Runs a program once per file, one process after the other, in the current folder,
// so the benchmark can time "one process per file" without a shell loop around it.
//
//   spawn_each LIST PROGRAM [ARG...]
//
// LIST holds one file name a line. In the arguments "{}" stands for the name and
// "{stem}" for the name without its extension. The children's output goes to
// /dev/null. Exit status 0 and 255 count as success (the converter ends with 255);
// any other status, or a child killed by a signal, is counted and reported, and
// makes the exit status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Expand(const std::string& argument, const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string out;
  for (std::size_t i = 0; i < argument.size();) {
    if (argument.compare(i, 2, "{}") == 0) {
      out += name;
      i += 2;
    } else if (argument.compare(i, 6, "{stem}") == 0) {
      out += stem;
      i += 6;
    } else {
      out += argument[i++];
    }
  }
  return out;
}

// Starts the command with its output to /dev/null and waits for it; true when it succeeded.
bool RunOne(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: spawn_each LIST PROGRAM [ARG...]\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "spawn_each: cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) names.push_back(line);

  unsigned failures = 0;
  for (const std::string& name : names) {
    std::vector<std::string> command;
    for (int i = 2; i < argc; ++i) command.push_back(Expand(argv[i], name));
    if (!RunOne(command)) ++failures;
  }
  if (failures > 0) {
    std::fprintf(stderr, "spawn_each: %u of %zu runs failed\n", failures, names.size());
    return 1;
  }
  return 0;
}
