// The web build has no font files and no font library: the canvas draws no
// text. The page writes the terrain sheet's tile numbers itself, with the
// browser's fonts, where the sheet is shown.
#include "platform/Bitmap.h"

void TCanvas::TextOut(int, int, const std::string&) { (void)bitmap_; }
