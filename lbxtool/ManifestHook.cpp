#include "ManifestHook.h"

void WriteManifest(const TLBXFile&, const std::string&, bool, bool) {}
