// The checksums of the manifest (format/Checksum.h), also of whole files.
#pragma once

#include <string>

#include "format/Checksum.h"

// The checksum of a file's content, read piece by piece: for files this
// process did not write (a song's MIDI file, a file a person edited).
std::string FileChecksum(const std::string& Path);
