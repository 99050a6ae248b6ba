/*
 * Keeps files as shared byte vectors in a map keyed by full name. Each operation resolves its name
 * through FullName, so a relative name can mean another file after SetFolder. Removing or
 * replacing an entry drops only the map's reference; holders of the pointer keep the bytes.
 */
#include "MemoryFiles.h"

#include <map>

namespace MemoryFiles {
namespace {

std::string Folder = "/";
std::map<std::string, std::shared_ptr<TBytes>> Files;

}  // namespace

// "/out" becomes "/out/", and an empty folder becomes "/".
void SetFolder(const std::string& folder) { Folder = folder.empty() || folder.back() != '/' ? folder + "/" : folder; }

std::string FullName(const std::string& name) { return !name.empty() && name.front() == '/' ? name : Folder + name; }

std::shared_ptr<TBytes> Find(const std::string& name) {
  const auto found = Files.find(FullName(name));
  return found == Files.end() ? nullptr : found->second;
}

std::shared_ptr<TBytes> Create(const std::string& name) {
  auto bytes = std::make_shared<TBytes>();
  Files[FullName(name)] = bytes;
  return bytes;
}

void Put(const std::string& name, TBytes bytes) { Files[FullName(name)] = std::make_shared<TBytes>(std::move(bytes)); }

bool Take(const std::string& name, TBytes& bytes) {
  const auto found = Files.find(FullName(name));
  if (found == Files.end()) return false;
  // A file still open elsewhere keeps its bytes; the last holder hands them over.
  if (found->second.use_count() == 1)
    bytes = std::move(*found->second);
  else
    bytes = *found->second;
  Files.erase(found);
  return true;
}

bool Remove(const std::string& name) { return Files.erase(FullName(name)) > 0; }

bool Rename(const std::string& from, const std::string& to) {
  const auto found = Files.find(FullName(from));
  if (found == Files.end()) return false;
  // The pointer leaves the map before the erase and returns after it, so renaming a file to its
  // own name keeps it.
  auto bytes = std::move(found->second);
  Files.erase(found);
  Files[FullName(to)] = std::move(bytes);
  return true;
}

}  // namespace MemoryFiles
