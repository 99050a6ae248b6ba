// The place where extract hands each archive, once its entries are written, to
// whatever records how to pack the folder back into an archive.
#pragma once

#include <string>

class TLBXFile;

// Called once per archive after its entries were exported into OutputFolder
// (which ends with a separator, or is "" for the current folder), also when
// some of them failed and the run kept going. Raw and Png tell how the entries
// were exported. Writes the manifest that lbxtool pack reads (Manifest.h).
void WriteManifest(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png);
