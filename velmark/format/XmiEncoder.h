// A Standard MIDI file (format/Midi.h) as an XMI song, the way back from what
// seqconv makes of a song: seqconv's conversion of the XMI plays the file's
// notes, at its times within half a step of seqconv's grid, with its
// instruments and its other events.
//
// XMI file:
//   "FORM" u32be size "XDIR"  "INFO" u32be 2  u16le 1 (one sequence)
//   "CAT " u32be size "XMID"
//     "FORM" u32be size "XMID"
//       "TIMB" u32be size  u16le count, then (patch, bank) per entry
//       "EVNT" u32be size  the event stream, last in the file
// A chunk body of odd length is followed by one pad byte its size leaves out.
// Event stream: each event after its interval, a run of bytes below 0x80 whose
// sum is the time in ticks since the event before. Events are as in a MIDI
// file without running status, but a note-on carries its duration (a
// variable-length number) behind its velocity, and there are no note-offs.
//
// Timing, as seqconv converts: its output has 255 ticks to the quarter note and
// the tempo events it copies. An interval or duration of n ticks becomes
// n * f + 0.5 output ticks, truncated, each on its own, where f is 1 until the
// first tempo event and 2000000 / tempo (a single-precision number) after one.
// So an XMI tick lasts 1/255 s once a tempo is set. Each interval and duration
// is chosen so that the event lands on the output tick nearest its time in the
// MIDI file, counted from where seqconv put the events before it, so errors
// never add up. An event lands within half a step of that grid, ceil(f)/2
// output ticks: at a tempo of T microseconds to the quarter within
// 1/255 s + T/510 us (4.9 ms at 120 beats a minute), and within half an output
// tick before the first tempo event. A note's end is counted from its start in
// steps of the factor there: a note held from tempo T1 into tempo T2 ends
// within (1/255 s + T1/510 us) * T2/T1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The XMI file that seqconv converts back into the MIDI file Midi; Name names
// the file in the messages. What XMI cannot hold is refused with an
// ELBXException naming the file and the event: a format 2 file, a system
// exclusive event of more than 127 bytes or one continued (0xF7), a port or
// other meta event that seqconv does not copy, a tempo of 0, a note-off with
// no note sounding, a song longer than XMI's numbers reach. Note-offs come
// back with velocity 127, as seqconv writes them; a note still sounding at the
// end of the track ends there. The heading seqconv puts in front of every song
// it writes (a 50-byte text event first in a one-track file of 255 ticks to the
// quarter) is left out, since seqconv writes it again.
std::vector<std::uint8_t> EncodeXmi(std::span<const std::uint8_t> Midi, const std::string& Name);
