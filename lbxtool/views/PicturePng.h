// Picture entries as PNG files, one per frame, each showing the picture as it
// stands after that frame, with the pixels no frame has drawn since the last
// reset transparent.
//
// The frames are 8-bit indexed with the picture's colours. The transparent
// pixels take the code views/PictureColors.h chooses for every format (the
// lowest that no frame of the picture draws), whose palette entry is the
// magenta of the BMP background with alpha 0. A
// picture whose frames draw all 256 codes and leave some background is written
// as 8-bit RGBA instead, every frame of it. A picture that leaves no background
// anywhere has no transparency at all.
#pragma once

#include <string>

class TLBXFileContents;
struct TOutputPlan;

// Writes the frames the plan names (planned as PNG) into Folder ("" or ending
// with a separator). A picture whose files could pass the output budget is
// refused before the first.
void SavePictureAsPng(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder);
