/*
 * Creates a folder under the system's temporary folder and deletes it on destruction. Its name
 * joins a token fixed for the process with a counter that threads share, so objects of one process
 * draw different names. path_ is set only after create_directory has made the folder, so the
 * destructor removes what this object created.
 */
#include "extract/ScratchFolder.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// A random word per run, so that runs at the same time pick different names.
std::string RunToken() {
  static const std::string token = [] {
    std::random_device random;
    // Two 32-bit draws fill 64 bits, printed as 16 hex digits plus the terminator.
    const std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return std::string(text);
  }();
  return token;
}

std::atomic<std::uint64_t> nextNumber{0};

constexpr int Attempts = 100;

}  // namespace

TScratchFolder::TScratchFolder() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) throw Exception("Cannot find the temporary folder. " + error.message());
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const fs::path candidate = base / ("lbxtool-" + RunToken() + "-" + std::to_string(nextNumber++));
    // create_directory is false for a name that is taken: that folder is someone else's.
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      // Appending an empty component adds the trailing separator callers rely on when they append
      // a file name.
      path_ = (candidate / "").string();
      return;
    }
    if (error) throw Exception("Cannot create the scratch folder \"" + candidate.string() + "\". " + error.message());
  }
  throw Exception("Cannot create a scratch folder in \"" + base.string() + "\": every name tried was taken");
}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports failures without throwing, as an exception leaving a
  // destructor would end the program.
  fs::remove_all(fs::path(path_), ignored);
}
