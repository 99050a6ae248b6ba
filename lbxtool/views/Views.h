// The views extract writes beside an entry's files when the plan asks for them:
// a picture's animated GIF and sprite sheet, a song's audio. Each writes the
// files of its formats that the entry's plan names, into Folder ("" or ending
// with a separator), and leaves the plan's other files alone.
#pragma once

#include <string>

class TLBXFileContents;
struct TOutputPlan;
struct TPlanOptions;

// How the views are made; which of them are written is the plan's (TPlanOptions).
struct TViewOptions {
  unsigned FrameMs = 100;  // the GIF's delay and the sheet's frame duration
  std::string SoundFont;   // "" for the default sound font
};

// The frame times the views take, in milliseconds.
constexpr unsigned MinFrameMs = 10, MaxFrameMs = 655350;

// What the views need before anything is written: the sound font, when songs
// are rendered, must be a SoundFont 2 file (Exception otherwise).
void CheckViewOptions(const TPlanOptions& Plan, const TViewOptions& Options);

// A picture's files in one frame loop, each frame drawn once and handed to
// every writer the plan names: the frame files (BMP, or PNG with the colour plan
// of PictureColors.h, made once), the GIF (a frame every FrameMs milliseconds)
// and the sprite sheet with its JSON. A picture whose files in a format could
// pass the output budget is refused before its first file.
void SavePicture(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder, unsigned FrameMs);

// The song's audio, from the MIDI file of the plan (written already) and the
// sound font. A song that cannot be rendered leaves no audio file.
void SaveSongAudio(const TOutputPlan& Plan, const std::string& Folder, const std::string& SoundFont);
