// Helpers of the pack tests: extracting an archive with velmark and writing
// its manifest, and comparing two extraction folders.
#pragma once

#include <string>
#include <vector>

#include "pack/PackArchive.h"
#include "TestSupport.h"

namespace packtesting {

// Writes the sample archives into the folder.
void MakeSamples(const std::string& folder);

// Copies the archive into a new folder, extracts it there with velmark (raw
// when asked) and writes its manifest beside the files. Returns the folder.
std::string ExtractWithManifest(const std::string& archive, const std::string& folder, bool raw = false);

// Every file velmark wrote in one folder is in the other with the same bytes
// (the archive itself and the manifests aside).
void ExpectSameOutputs(const std::string& first, const std::string& second, const std::string& archive);

}  // namespace packtesting

namespace packtesting {

// Runs the lbxtool program in the folder.
testsupport::RunResult RunLbxtool(const std::vector<std::string>& args, const std::string& workDir);

// Sets one pixel of a 24-bit BMP file velmark wrote (red, green, blue).
void SetBmpPixel(const std::string& path, int x, int y, unsigned red, unsigned green, unsigned blue);

// Rewrites the manifest of an archive of tables and plain entries, which extract
// wrote into Folder, as version 2 wrote it (index, size and checksum of each
// entry, its files by name with their checksums, headers in hexadecimal), the
// source archive found where the manifest names it.
void RewriteAsVersion2(const std::string& Folder, const std::string& Archive);

// Extracts the archive with velmark into a fresh folder of its own and returns the folder.
std::string VelmarkOutputs(const std::string& archive, const std::string& folder);

// Runs one of the tests' Python scripts (tests/NAME) with the arguments; returns
// what it printed, its exit status in `status`.
std::string RunTestScript(const std::string& name, const std::vector<std::string>& args, int& status);

}  // namespace packtesting
