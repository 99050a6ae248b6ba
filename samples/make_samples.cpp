// Writes the sample archives into the folder given as the only argument.
#include <cstdio>
#include <exception>

#include "Samples.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples FOLDER\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    MakeSamplePictures(folder);
    MakeSampleTables(folder);
    MakeSampleSounds(folder);
    MakeSampleTerrain(folder);
    MakeSampleMusic(folder);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_samples: %s\n", failure.what());
    return 1;
  }
}
