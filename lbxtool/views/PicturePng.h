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

struct TPictureColors;
class TPictureCanvas;
class TSink;

// A frame as a PNG file, from the canvas as the frame loop left it and the
// picture's colour plan.
void WriteFramePng(TSink& Sink, const TPictureCanvas& Canvas, const TPictureColors& Colors);
