// The views extract writes beside an entry's files when asked: a picture's
// animated GIF and sprite sheet, a song's audio. Each writes the files of its
// formats that the entry's plan names, into Folder ("" or ending with a
// separator), and leaves the plan's other files alone.
#pragma once

#include <string>
#include <vector>

#include "Commands.h"

class TLBXFileContents;
struct TOutputPlan;

// The views asked for, as extract and gallery take them on the command line.
struct TMediaOptions {
  bool Gif = false, Sheet = false, Audio = false;
  unsigned FrameMs = 100;  // the GIF's delay and the sheet's frame duration
  std::string SoundFont;   // "" for the default sound font
};

// The lines of the usage text that describe these options.
extern const std::string MediaUsage;

// Takes the reader's option when it is --gif, --sheet, --audio, --frame-ms N or
// --soundfont FILE (with its value) and returns true; false for any other.
// A view this build has no writer for, or a frame time out of range, is a
// usage error.
bool TakeMediaOption(TArgReader& Reader, TMediaOptions& Options);

// What the options need before anything is written: the sound font, when songs
// are rendered, must be a SoundFont 2 file (Exception otherwise).
void CheckMediaOptions(const TMediaOptions& Options);

// The GIF (a frame every FrameMs milliseconds) and the sprite sheet with its
// JSON. A picture whose files in a format could pass the output budget is
// refused before its first file of that format.
void SavePictureViews(const TLBXFileContents& Entry, const TOutputPlan& Plan, const std::string& Folder,
                      unsigned FrameMs);

// The song's audio, from the MIDI file of the plan (written already) and the
// sound font. A song that cannot be rendered leaves no audio file.
void SaveSongAudio(const TOutputPlan& Plan, const std::string& Folder, const std::string& SoundFont);
