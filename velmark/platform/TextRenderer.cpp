// Text on a canvas. Until the font engine is wired in, text draws nothing.
#include "Bitmap.h"

void TCanvas::TextOut(int, int, const std::string&) {}
