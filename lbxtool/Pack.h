// lbxtool pack: an archive built back from a folder that extract wrote, taking
// in the files a person edited.
//
//   lbxtool pack DIR [-o ARCHIVE] [--reencode]
#pragma once

#include <string>
#include <vector>

// The command: arguments behind "pack"; returns the exit status.
int RunPack(const std::vector<std::string>& Args);
