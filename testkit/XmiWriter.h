// Builds XMI music files, well-formed or deliberately broken.
//
//   "FORM" u32be size "XDIR"
//     "INFO" u32be 2      u16le number of sequences (1)
//   "CAT " u32be size "XMID"
//     "FORM" u32be size "XMID"
//       "TIMB" u32be size  u16le entry count, then (patch, bank) per entry
//       (other chunks may stand here)
//       "EVNT" u32be size  the event stream
// A chunk body of odd length is followed by one pad byte that its size does
// not count; the sizes of the enclosing FORM and CAT chunks do.
//
// Event stream: events one after the other, each preceded by its interval,
// a run of bytes below 0x80 whose sum is the time in ticks since the event
// before (127 at most per byte, no bytes for no time). Events are laid out as
// in a MIDI file without running status, except that a note-on is followed by
// the note's duration as a variable-length number and that there are no
// note-offs.
#pragma once

#include <cstdint>
#include <vector>

#include "Bytes.h"

namespace testkit {

// One timbre list entry: the instrument (patch) and its bank.
struct XmiTimbre {
  std::uint8_t patch = 0;
  std::uint8_t bank = 0;
};

// One event with the time in front of it.
struct XmiEvent {
  std::uint32_t wait = 0;  // ticks since the event before, written as the interval
  Bytes bytes;             // the event as it stands in the stream (a note-on with its duration)
};

XmiEvent NoteOn(unsigned channel, unsigned key, unsigned velocity, std::uint32_t duration,
                std::uint32_t wait = 0);
XmiEvent ProgramChange(unsigned channel, unsigned program, std::uint32_t wait = 0);
XmiEvent Controller(unsigned channel, unsigned number, unsigned value, std::uint32_t wait = 0);
XmiEvent Tempo(std::uint32_t microsecondsPerQuarter, std::uint32_t wait = 0);
XmiEvent EndOfTrack(std::uint32_t wait = 0);
// Any bytes at all as one event: meta and system exclusive events, or garbage.
XmiEvent RawEvent(Bytes bytes, std::uint32_t wait = 0);

// One note of a melody; kRest as key makes it a pause of that length.
struct XmiNote {
  unsigned key = 60;
  std::uint32_t length = 0;
  unsigned velocity = 100;
};
constexpr unsigned kRest = 0x80;

// The notes one after the other on one channel, each starting when the one
// before it ends, and the end of track once the last one is over.
std::vector<XmiEvent> Melody(unsigned channel, const std::vector<XmiNote>& notes);

struct XmiSong {
  std::vector<XmiTimbre> timbres;
  std::vector<XmiEvent> events;  // nothing is added: end the track with EndOfTrack() yourself
};

// A complete little song: one timbre (the program in bank 0), the program
// change, the tempo, and the melody.
XmiSong MelodySong(unsigned channel, unsigned program, std::uint32_t tempo,
                   const std::vector<XmiNote>& notes);

// The pieces, for building streams by hand.
Bytes VarLen(std::uint32_t value);  // 7 bits per byte, most significant first
Bytes Interval(std::uint32_t ticks);
Bytes TimbreBody(const std::vector<XmiTimbre>& timbres);
Bytes EventStream(const std::vector<XmiEvent>& events);

// The raw form: chunk bodies as given, so any of them may be malformed.
struct XmiLayout {
  Bytes info{0x01, 0x00};  // body of the INFO chunk: one sequence
  Bytes timbre;            // body of the TIMB chunk
  Bytes between;           // written as it stands between the TIMB and EVNT chunks (further chunks)
  Bytes events;            // body of the EVNT chunk
  bool pad = true;         // pad odd chunk bodies to even length
};
Bytes MakeXmi(const XmiLayout& layout);

// The layout MakeXmi(song) would write, ready to be bent out of shape.
XmiLayout XmiLayoutFor(const XmiSong& song);
Bytes MakeXmi(const XmiSong& song);

}  // namespace testkit
