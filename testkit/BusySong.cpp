#include "BusySong.h"

namespace testkit {

XmiSong BusySong(std::uint32_t notes) {
  XmiSong song;
  song.timbres = {{0, 0}};
  song.events = {ProgramChange(0, 0), Tempo(500000)};
  // At least 16384 ticks, so that every duration takes three bytes.
  const std::uint32_t hold = notes + 16384;
  for (std::uint32_t i = 0; i < notes; ++i) {
    unsigned channel = i % 16;
    unsigned key = 36 + (i * 7) % 48;
    unsigned velocity = 64 + i % 64;
    std::uint32_t duration = hold + (i * 7919) % 1000;
    song.events.push_back(NoteOn(channel, key, velocity, duration, i == 0 ? 0 : 1));
  }
  song.events.push_back(EndOfTrack(hold + 1000));
  return song;
}

}  // namespace testkit
