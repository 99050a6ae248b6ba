// Placeholder: copies the entry whole until its converter lands.
#include "archive/LBXClasses.h"

void TLBXFileContents::SaveVocAsWav(const std::string& FileName) { SaveBytes(FileName, 0, Size); }
