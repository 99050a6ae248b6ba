// Placeholder: copies the entry whole until the music export lands.
#include "LBXClasses.h"

void TLBXFileContents::SaveXmiAsMidi(const std::string& FileName) { SaveBytes(FileName, 0, Size); }
