/*
 * Builds music files from the inside out: event functions make the bytes of single events,
 * EventStream puts the waiting time in front of each, and MakeXmi wraps the stream and the timbre
 * list in nested chunks. A song is first turned into a layout of raw chunk bodies, which can be
 * changed before it is written. Times are relative to the event before, so the order of events
 * matters.
 */
#include "XmiWriter.h"

#include <string_view>

namespace testkit {

namespace {

Bytes Chunk(std::string_view id, const Bytes& body, bool pad) {
  Bytes out;
  PutText(out, id);
  PutU32BE(out, static_cast<std::uint32_t>(body.size()));
  PutBytes(out, body);
  // The size is already written, so it leaves the pad byte out.
  if (pad && body.size() % 2 != 0) PutU8(out, 0);
  return out;
}

// A FORM or CAT chunk: its type, then the chunks inside it.
Bytes Group(std::string_view id, std::string_view type, const Bytes& inner) {
  Bytes body;
  PutText(body, type);
  PutBytes(body, inner);
  // Pad bytes of the inner chunks are part of this body and therefore counted in its size. The
  // group itself gets none.
  return Chunk(id, body, false);
}

XmiEvent Event(Bytes bytes, std::uint32_t wait) { return XmiEvent{wait, std::move(bytes)}; }

}  // namespace

XmiEvent NoteOn(unsigned channel, unsigned key, unsigned velocity, std::uint32_t duration,
                std::uint32_t wait) {
  // The channel is cut to 0-15 so that it cannot change the event type. Key and velocity are not
  // masked, so values of 0x80 and above reach the stream.
  Bytes bytes{static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), static_cast<std::uint8_t>(key),
              static_cast<std::uint8_t>(velocity)};
  PutBytes(bytes, VarLen(duration));
  return Event(bytes, wait);
}

XmiEvent ProgramChange(unsigned channel, unsigned program, std::uint32_t wait) {
  return Event({static_cast<std::uint8_t>(0xC0 | (channel & 0x0F)), static_cast<std::uint8_t>(program)},
               wait);
}

XmiEvent Controller(unsigned channel, unsigned number, unsigned value, std::uint32_t wait) {
  return Event({static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)), static_cast<std::uint8_t>(number),
                static_cast<std::uint8_t>(value)},
               wait);
}

XmiEvent Tempo(std::uint32_t microsecondsPerQuarter, std::uint32_t wait) {
  // Three bytes, highest first: 500000 is 0x07A120 and gives 07 A1 20. Bits above the 24th are
  // dropped.
  return Event({0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                static_cast<std::uint8_t>(microsecondsPerQuarter)},
               wait);
}

XmiEvent EndOfTrack(std::uint32_t wait) { return Event({0xFF, 0x2F, 0x00}, wait); }

XmiEvent RawEvent(Bytes bytes, std::uint32_t wait) { return Event(std::move(bytes), wait); }

std::vector<XmiEvent> Melody(unsigned channel, const std::vector<XmiNote>& notes) {
  std::vector<XmiEvent> events;
  // Time from the start of the last note written to the current position. A note of 60 ticks and a
  // rest of 30 make the next note wait 90.
  std::uint32_t wait = 0;
  for (const XmiNote& note : notes) {
    if (note.key != kRest) {
      events.push_back(NoteOn(channel, note.key, note.velocity, note.length, wait));
      wait = 0;
    }
    wait += note.length;
  }
  // The wait still holds the last note's length and any rests after it, so the track does not end
  // early.
  events.push_back(EndOfTrack(wait));
  return events;
}

XmiSong MelodySong(unsigned channel, unsigned program, std::uint32_t tempo,
                   const std::vector<XmiNote>& notes) {
  XmiSong song;
  song.timbres.push_back({static_cast<std::uint8_t>(program), 0});
  song.events.push_back(ProgramChange(channel, program));
  // Neither this nor the program change waits, so both stand at tick 0 ahead of the first note.
  song.events.push_back(Tempo(tempo));
  for (XmiEvent& event : Melody(channel, notes)) song.events.push_back(std::move(event));
  return song;
}

Bytes VarLen(std::uint32_t value) {
  // The lowest 7 bits go last and are the only byte without the high bit. 200 becomes 81 48, and 0
  // still takes one byte.
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) > 0) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return groups;
}

Bytes Interval(std::uint32_t ticks) {
  Bytes out;
  // Bytes here are summed, not joined as in VarLen: 300 becomes 127, 127, 46. Zero writes nothing.
  for (; ticks > 0x7F; ticks -= 0x7F) PutU8(out, 0x7F);
  if (ticks > 0) PutU8(out, ticks);
  return out;
}

Bytes TimbreBody(const std::vector<XmiTimbre>& timbres) {
  Bytes out;
  PutU16LE(out, static_cast<unsigned>(timbres.size()));
  for (const XmiTimbre& timbre : timbres) {
    PutU8(out, timbre.patch);
    PutU8(out, timbre.bank);
  }
  return out;
}

Bytes EventStream(const std::vector<XmiEvent>& events) {
  Bytes out;
  for (const XmiEvent& event : events) {
    PutBytes(out, Interval(event.wait));
    PutBytes(out, event.bytes);
  }
  return out;
}

Bytes MakeXmi(const XmiLayout& layout) {
  // The size of a chunk precedes its body, so the innermost chunks have to be complete before the
  // groups around them.
  Bytes sequence = Chunk("TIMB", layout.timbre, layout.pad);
  PutBytes(sequence, layout.between);
  PutBytes(sequence, Chunk("EVNT", layout.events, layout.pad));
  Bytes out = Group("FORM", "XDIR", Chunk("INFO", layout.info, layout.pad));
  PutBytes(out, Group("CAT ", "XMID", Group("FORM", "XMID", sequence)));
  return out;
}

XmiLayout XmiLayoutFor(const XmiSong& song) {
  XmiLayout layout;
  layout.timbre = TimbreBody(song.timbres);
  layout.events = EventStream(song.events);
  return layout;
}

Bytes MakeXmi(const XmiSong& song) { return MakeXmi(XmiLayoutFor(song)); }

}  // namespace testkit
