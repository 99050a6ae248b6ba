// Picture entries as one animated GIF each (format/Gif.h): the frames as the
// BMP files show them, in order, looping forever, the delay in hundredths of a
// second.
//
// Colours follow PictureColors.h. The background of the frames is the
// transparent index, so a pixel that a later frame leaves as background shows
// as background, not as what was there.
// Where the frames draw all 256 codes and leave background, the background
// stays magenta: it takes a code whose colour is magenta, or else one of two
// codes that show the same colour (its pixels drawn with the other), or else,
// when all 256 colours differ, the code whose colour lies nearest another's
// (its pixels then show in that nearest colour).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "format/Sink.h"

// The delay GIF files count in hundredths of a second, from milliseconds:
// rounded to the nearest hundredth, at least 1.
constexpr unsigned GifDelayFromMs(unsigned Milliseconds) { return Milliseconds < 15 ? 1 : (Milliseconds + 5) / 10; }

struct TPicture;
struct TPictureColors;
class TPictureCanvas;

// The GIF of one picture, written frame by frame as the frame loop draws them:
// the header and colours when made, a frame per call of Frame, the trailer at
// Close. Colors is the picture's plan (PictureColors.h). A picture without
// frames or pixels is refused (Exception naming Name).
class TPictureGifWriter {
 public:
  TPictureGifWriter(TSink& Sink, const TPicture& Picture, const TPictureColors& Colors, const std::string& Name,
                    unsigned DelayHundredths);
  ~TPictureGifWriter();
  TPictureGifWriter(const TPictureGifWriter&) = delete;
  TPictureGifWriter& operator=(const TPictureGifWriter&) = delete;

  void Frame(const TPictureCanvas& Canvas);
  void Close();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Writes the picture in Bytes (the entry's bytes onward, as DecodePicture takes
// them) to Sink. Name is the entry's name in messages. A picture without frames
// or pixels is refused (Exception); damaged frames raise what the decoder does.
void WritePictureGif(TSink& Sink, std::span<const std::uint8_t> Bytes, const std::string& Name,
                     unsigned DelayHundredths);
