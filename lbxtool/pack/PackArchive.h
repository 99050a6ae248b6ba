// Packing the archive a manifest describes.
#pragma once

#include <string>
#include <vector>

// The manifests in a folder ("" or ending with a separator), sorted by name. A
// JSON file that is no manifest is passed over; a manifest that cannot be read
// (not JSON, or a rule broken) raises its message.
std::vector<std::string> FindManifests(const std::string& Folder);

// Packs the archive that the manifest describes into Target ("": the
// archive's own name beside the manifest). The archive is written under a
// scratch name beside the target (the target's name and ".part") and takes the
// target's name only when complete; the target is never one of the files read.
// Returns what the user should know (songs taken from a .xmi file, a tile
// sheet changed).
std::vector<std::string> PackArchive(const std::string& ManifestPath, const std::string& Target, bool Reencode);
