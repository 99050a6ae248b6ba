// Writes the seed corpus of the converter's fuzz entry point from the XMI
// writer: small songs of every event kind, and streams bent in the ways the
// converter has to mend.  make_seqconv_seeds <corpus folder>
#include <filesystem>
#include <string>

#include "XmiWriter.h"

namespace {

using namespace testkit;

// Takes two digits at every third position, so exactly one character must stand between bytes: "FF
// 2F 00" gives FF, 2F and 00. A trailing separator does no harm, and a lone last digit is dropped.
Bytes Hex(const std::string& text) {
  Bytes bytes;
  for (std::size_t at = 0; at + 1 < text.size(); at += 3) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// Wraps raw event bytes with a fixed timbre list, so a seed spells out only its events, the end of
// track included.
Bytes Stream(const Bytes& events, bool pad = true) {
  XmiLayout layout;
  layout.timbre = TimbreBody({{0, 0}, {40, 127}});
  layout.events = events;
  layout.pad = pad;
  return MakeXmi(layout);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "seqconv";
  // Missing parents are made too, and a folder already there is no error, so the program can run
  // again over an old corpus.
  std::filesystem::create_directories(folder);
  auto seed = [&](const std::string& name, const Bytes& data) { WriteBytes((folder / name).string(), data); };

  seed("melody", MakeXmi(MelodySong(1, 19, 500000, {{60, 30, 90}, {64, 30}, {kRest, 10}, {67, 60}})));
  // Note-offs due together, behind the head and in front of their equals.
  seed("chord_ties", MakeXmi(XmiSong{{{0, 0}},
                                     {NoteOn(0, 60, 90, 5), NoteOn(0, 62, 90, 5), NoteOn(0, 64, 90, 7),
                                      NoteOn(1, 65, 90, 5), NoteOn(2, 67, 90, 3, 1), EndOfTrack(10)}}));
  seed("loop", MakeXmi(XmiSong{{{0, 0}},
                               {Controller(0, 116, 0), NoteOn(0, 60, 90, 2), Controller(0, 117, 0, 2),
                                Controller(0, 117, 0, 1), EndOfTrack()}}));
  seed("every_meta", Stream(Hex("FF 00 02 00 01 FF 01 03 61 62 63 01 FF 20 01 02 FF 21 01 00 FF 51 03 07 A1 20 "
                                "02 FF 54 05 01 02 03 04 05 FF 58 04 04 02 18 08 FF 59 02 00 00 FF 7F 02 00 01 "
                                "F0 03 41 10 F7 C0 05 D0 40 E0 00 40 A0 3C 10 80 3C 40 03 FF 2F 00")));
  seed("interval_first", Stream(Hex("05 C0 05 FF 2F 00")));
  // Bytes below 80 between events are waits: 3 before the port, 5 before the note. The 02 right
  // behind the velocity is the note's duration.
  seed("port_then_interval", Stream(Hex("C0 05 03 FF 21 01 00 05 90 3C 64 02 02 FF 2F 00")));
  seed("unknown_metas", Stream(Hex("FF 09 03 41 42 43 FF 90 3C 64 00 F5 01 02 68 69 FF 60 00 FE 2F 00")));
  Bytes long_events = Hex("FF 01 85");
  // 85 is 133 as a plain byte, matching this run; a MIDI variable-length number would go on into
  // the next byte.
  long_events.insert(long_events.end(), 133, 0x61);
  PutBytes(long_events, Hex("F0 81 "));
  // 81 is 129: these 128 bytes and the closing F7.
  long_events.insert(long_events.end(), 128, 0x90);
  PutBytes(long_events, Hex("F7 FF 2F 00"));
  seed("long_lengths", Stream(long_events));
  // The tempo claims 5 bytes but has 3, the time signature claims none but has 4, and the end of
  // track claims 9 that never come.
  seed("wrong_fixed_lengths", Stream(Hex("FF 51 05 07 A1 20 01 FF 58 00 04 02 18 08 C0 85 FF 2F 09")));
  seed("cut_in_an_event", Stream(Hex("C0 05 90 3C 64 81 00 03 F0 05 41 10"), false));
  // 0FFFFFFF is the largest value a four-byte MIDI variable-length number can hold.
  seed("huge_times", MakeXmi(XmiSong{{{0, 0}}, {NoteOn(0, 60, 100, 0x0FFFFFFF), Tempo(1), EndOfTrack(135)}}));
  Bytes no_events = Stream(Hex("C0 05 FF 2F 00"));
  // The bound keeps the four-byte window inside the data. Overwriting one letter spoils the marker
  // without moving anything behind it.
  for (std::size_t at = 0; at + 4 <= no_events.size(); ++at) {
    if (std::string(no_events.begin() + at, no_events.begin() + at + 4) == "EVNT") no_events[at] = 'X';
  }
  seed("no_event_marker", no_events);
  return 0;
}
