/*
 * Passes the archive and the export options on to WriteArchiveManifest unchanged.
 */
#include "ManifestHook.h"

#include "Manifest.h"

void WriteManifest(const TLBXFile& Archive, const std::string& OutputFolder, bool Raw, bool Png) {
  WriteArchiveManifest(Archive, OutputFolder, Raw, Png);
}
