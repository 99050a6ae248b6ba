// A private folder for one conversion's scratch files, under the system's
// temporary folder, made afresh (never one that was there) and removed with
// everything in it when the object goes.
#pragma once

#include <string>

class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // The folder's path, ending with a separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
