// A picture's frame files, written as the frame loop (format/Picture.h) draws
// the frames: each the file its plan names for that frame.
#pragma once

#include <functional>
#include <string>

#include "archive/EntryPlan.h"
#include "format/Palette.h"
#include "format/Picture.h"

class TSink;

// Writes one frame's file from the canvas as the frame left it.
using TCanvasWriter = std::function<void(TSink& Sink, const TPictureCanvas& Canvas)>;

// The loop's writer of the frame files Frames plans, into Folder ("" or ending
// with a separator), each written by Write; frames the plan names no file for
// are passed over.
TFrameLoop::TFrameWriter PictureFrameFiles(const TOutputPlan& Frames, const std::string& Folder, TCanvasWriter Write);

// A frame as a BMP file: the colours of the codes drawn, magenta where no frame
// has drawn since the last reset.
void WriteFrameBmp(TSink& Sink, const TPictureCanvas& Canvas, const TColorTable& DrawnColors);
