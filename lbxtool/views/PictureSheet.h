// Picture entries as one sprite sheet each: a PNG with every frame in reading
// order in a grid, and beside it the frame rectangles as JSON in the array
// layout that sprite editors export and 2D game engines import:
//
//   { "frames": [ { "filename": "PICTURES_000_000",
//                   "frame": {"x": 0, "y": 0, "w": 48, "h": 32},
//                   "rotated": false, "trimmed": false,
//                   "spriteSourceSize": {"x": 0, "y": 0, "w": 48, "h": 32},
//                   "sourceSize": {"w": 48, "h": 32},
//                   "duration": 100 }, ... ],
//     "meta": { "app": "lbxtool", "version": "1.0", "image": "PICTURES_000.png",
//               "format": "RGBA8888", "size": {"w": 384, "h": 32}, "scale": "1" } }
//
// The sheet shows the frames as the BMP files do, the background (and the
// cells after the last frame) transparent: 8-bit indexed with the palette's
// alpha (a tRNS chunk) on the lowest code no frame draws, or 8-bit RGBA when
// the frames draw all 256 codes and leave background. The grid is as many frames
// wide as fit in 4096 pixels (one, for a frame wider than that) and as many
// rows high as the frames need.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Sink.h"

struct TPicture;
struct TPictureColors;
class TFrameLoop;

constexpr unsigned MaxSheetWidth = 4096;
// The most pixels a sheet may have; a larger one is refused before anything is
// written (a row of frames is held in memory at four bytes a pixel).
constexpr std::uint64_t MaxSheetPixels = std::uint64_t{1} << 26;

struct TSheetGrid {
  unsigned Columns = 0, Rows = 0;
  unsigned Width = 0, Height = 0;  // of the sheet in pixels
};

// The grid for Frames frames of FrameWidth x FrameHeight pixels.
TSheetGrid PlanSheetGrid(unsigned FrameWidth, unsigned FrameHeight, unsigned Frames);

// Refuses (Exception naming Name) a sheet of no frames or pixels, or one over
// MaxSheetPixels; WritePictureSheet asks this first.
void CheckSheetSize(unsigned FrameWidth, unsigned FrameHeight, unsigned Frames, const std::string& Name);

struct TSheetNames {
  std::string Image;      // the sheet's file name as the JSON names it ("PICTURES_000.png")
  std::string FrameStem;  // frame i is called FrameStem, "_", i in three digits or more
};

// Writes the sheet of the picture in Bytes (as DecodePicture takes them) to
// Png and its description to Json. A picture without frames or pixels, or one
// whose sheet would exceed MaxSheetPixels, is refused (Exception) before either
// sink is written.
void WritePictureSheet(TSink& Png, TSink& Json, std::span<const std::uint8_t> Bytes, const std::string& Name,
                       const TSheetNames& Names, unsigned FrameMs);
// The same of a decoded picture and its colour plan, its frames taken from
// Loop (which has drawn none yet) as the sheet's rows of cells need them.
void WritePictureSheet(TSink& Png, TSink& Json, const TPicture& Picture, const TPictureColors& Colors,
                       TFrameLoop& Loop, const std::string& Name, const TSheetNames& Names, unsigned FrameMs);
