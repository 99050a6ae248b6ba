// A long song in which many notes sound at once: the load under which the
// converter's note-off queue and its delta-time coding are measured.
#pragma once

#include <cstdint>

#include "XmiWriter.h"

namespace testkit {

// `notes` note-ons one input tick apart, cycling through the 16 channels and
// four octaves of keys, each held until well after the last one has started
// (so every note-off is still pending when the last note begins), then the end
// of track once they are all over. Durations differ a little from note to
// note, so note-offs fall due in an order unlike the order of the note-ons.
// About 7 bytes per note: 40,000 notes make a song of some 280 KB.
XmiSong BusySong(std::uint32_t notes);

}  // namespace testkit
