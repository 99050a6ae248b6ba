// The web build's files: kept by full name in the module's own memory, with
// no file system of emscripten's between the exporters and the page. Every
// file stream and rename of the platform layer works on these (FileStreamWeb,
// FileSystemWeb), and the viewer's calls (web/api) put archives in and take
// the files written out by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MemoryFiles {

using TBytes = std::vector<std::uint8_t>;

// The folder that names without one lie in ("/" at first); it ends with '/'.
void SetFolder(const std::string& folder);
// The name in front of the current folder, unless it starts with '/'.
std::string FullName(const std::string& name);

// The file of the name, or null when there is none.
std::shared_ptr<TBytes> Find(const std::string& name);
// A new, empty file under the name, which replaces whatever had it: a reader
// of the file before keeps its bytes.
std::shared_ptr<TBytes> Create(const std::string& name);
// Puts bytes under the name, replacing a file there.
void Put(const std::string& name, TBytes bytes);
// Takes the file of the name away with its bytes; false when there is none.
bool Take(const std::string& name, TBytes& bytes);
// False when there is no such file.
bool Remove(const std::string& name);
bool Rename(const std::string& from, const std::string& to);

}  // namespace MemoryFiles
