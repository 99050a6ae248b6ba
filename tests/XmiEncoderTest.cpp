// MIDI files written back as XMI: seqconv's conversion of the result plays the
// same song (read by mido, times within the stated bound), the timbre list
// holds the instruments used, and what XMI cannot hold is refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestSupport.h"
#include "XmiWriter.h"
#include "format/ELBXException.h"
#include "format/Midi.h"
#include "format/XmiEncoder.h"

namespace {

using namespace testsupport;
using testkit::Bytes;

Bytes MidiFile(unsigned format, unsigned division, const std::vector<Bytes>& tracks) {
  Bytes out;
  testkit::PutText(out, "MThd");
  testkit::PutU32BE(out, 6);
  testkit::PutU16BE(out, format);
  testkit::PutU16BE(out, static_cast<unsigned>(tracks.size()));
  testkit::PutU16BE(out, division);
  for (const Bytes& events : tracks) {
    testkit::PutText(out, "MTrk");
    testkit::PutU32BE(out, static_cast<std::uint32_t>(events.size()));
    testkit::PutBytes(out, events);
  }
  return out;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) testkit::PutBytes(out, part);
  return out;
}
Bytes Delta(std::uint32_t ticks) { return testkit::VarLen(ticks); }
const Bytes End{0x00, 0xFF, 0x2F, 0x00};

// A busy song: chords and runs on three channels at times of no pattern, with
// tempo changes from 4 beats a second down to one in 2 s, over a division that
// divides nothing evenly.
Bytes BusyMidi() {
  Bytes events{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xC0, 0x13, 0x00, 0xC1, 0x2A, 0x00, 0xC9, 0x00};
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  struct TOff {
    std::uint32_t at;
    std::uint8_t channel, key;
  };
  std::vector<TOff> pending;
  std::uint32_t now = 0, last = 0;
  auto put = [&](std::uint32_t at, const Bytes& event) {
    testkit::PutBytes(events, Delta(at - last));
    testkit::PutBytes(events, event);
    last = at;
  };
  for (int i = 0; i < 300; ++i) {
    now += next(150);
    std::sort(pending.begin(), pending.end(), [](const TOff& a, const TOff& b) { return a.at < b.at; });
    while (!pending.empty() && pending.front().at <= now) {
      put(pending.front().at, {static_cast<std::uint8_t>(0x80 | pending.front().channel), pending.front().key, 0x40});
      pending.erase(pending.begin());
    }
    // Notes held from a fast tempo into a slow one end on the coarse steps of the fast one.
    if (i % 97 == 50) put(now, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(next(29) + 3), 0x10, 0x00});
    const std::uint8_t channel = static_cast<std::uint8_t>(std::vector<int>{0, 1, 9}[next(3)]);
    const std::uint8_t key = static_cast<std::uint8_t>(36 + next(48));
    if (std::any_of(pending.begin(), pending.end(), [&](const TOff& o) { return o.channel == channel && o.key == key; }))
      continue;
    put(now, {static_cast<std::uint8_t>(0x90 | channel), key, static_cast<std::uint8_t>(1 + next(126))});
    pending.push_back({now + 1 + next(700), channel, key});
  }
  std::sort(pending.begin(), pending.end(), [](const TOff& a, const TOff& b) { return a.at < b.at; });
  for (const TOff& off : pending) put(off.at, {static_cast<std::uint8_t>(0x90 | off.channel), off.key, 0x00});
  testkit::PutBytes(events, End);
  return MidiFile(0, 389, {events});
}

struct TSongCase {
  const char* name;
  Bytes midi;
};

std::vector<TSongCase> SongCases() {
  return {
      // Format 0: running status of note-on and note-off, a tempo change, a controller.
      {"format0",
       MidiFile(0, 96,
                {Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64},
                       Delta(96), {0x3E, 0x50}, Delta(48), {0x80, 0x3C, 0x40}, Delta(48), {0x3E, 0x40},
                       Delta(8), {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, Delta(40), {0x91, 0x40, 0x70, 0x00, 0xB1,
                       0x07, 0x64}, Delta(60), {0x81, 0x40, 0x00}, End})})},
      // Format 1: a tempo track and two tracks of notes ended by note-ons of velocity 0.
      {"format1",
       MidiFile(1, 480,
                {Join({{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}, Delta(480), {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80},
                       End}),
                 Join({Delta(240), {0xC2, 0x30, 0x00, 0x92, 0x43, 0x60}, Delta(480), {0x92, 0x43, 0x00}, End}),
                 Join({Delta(100), {0xB9, 0x72, 0x01, 0x00, 0xC9, 0x10, 0x00, 0x99, 0x24, 0x7F}, Delta(1000),
                       {0x89, 0x24, 0x00}, Delta(500), {0xFF, 0x2F, 0x00}})})},
      // No tempo, the first note after the start.
      {"late", MidiFile(0, 120, {Join({Delta(100), {0x90, 0x3C, 0x64}, Delta(400), {0x80, 0x3C, 0x40}, End})})},
      {"busy", BusyMidi()},
  };
}

// What seqconv makes of an XMI file, cut behind its end of track, in the folder.
std::string ConvertBack(const TempDir& dir, const Bytes& xmi) {
  testkit::WriteBytes(dir / "song.xmi", xmi);
  const RunResult run = RunSeqconv({"song.xmi", "back.mid", "/Q"}, dir.Path());
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(run.err, "");
  testkit::WriteBytes(dir / "strict.mid", StrictMidi(ReadBytes(dir / "back.mid"), "back.mid"));
  return dir / "strict.mid";
}

// The timbre list of an XMI file: its (patch, bank) pairs.
std::vector<std::pair<int, int>> Timbres(const Bytes& xmi) {
  const std::string text(xmi.begin(), xmi.end());
  const std::size_t at = text.find("TIMB");
  EXPECT_NE(at, std::string::npos);
  const std::size_t count = xmi[at + 8] | xmi[at + 9] << 8;
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < count; ++i) pairs.emplace_back(xmi[at + 10 + 2 * i], xmi[at + 11 + 2 * i]);
  return pairs;
}

const std::string SongsMatch = (std::filesystem::path(__FILE__).parent_path() / "songs_match.py").string();

}  // namespace

TEST(XmiEncoder, SeqconvPlaysTheSongBackWithinHalfAStepOfItsGrid) {
  for (const TSongCase& song : SongCases()) {
    SCOPED_TRACE(song.name);
    TempDir dir;
    testkit::WriteBytes(dir / "song.mid", song.midi);
    const std::string back = ConvertBack(dir, EncodeXmi(song.midi, "song.mid"));
    int status = 0;
    const std::string out =
        Shell("/usr/bin/python3 '" + SongsMatch + "' '" + (dir / "song.mid") + "' '" + back + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
  }
}

// mido takes no frame rate for time, so the times are the test's own: 25
// frames of 40 ticks a second put the note from 0.1 s to 0.5 s.
TEST(XmiEncoder, ADivisionInFramesIsTimedBySeconds) {
  TempDir dir;
  const Bytes midi =
      MidiFile(0, 0xE728, {Join({Delta(100), {0x90, 0x3C, 0x64}, Delta(400), {0x80, 0x3C, 0x40}, End})});
  const std::string back = ConvertBack(dir, EncodeXmi(midi, "frames.mid"));
  int status = 0;
  const std::string out = Shell(
      "/usr/bin/python3 -c \"import mido, sys\nnow = 0\nfor m in mido.MidiFile(sys.argv[1]):\n"
      "    now += m.time\n    if m.type in ('note_on', 'note_off'): print(m.type, round(now * 1000))\n\" '" +
          back + "' 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  // Within half an output tick (0.98 ms) before any tempo event.
  EXPECT_EQ(out, "note_on 100\nnote_off 500\n");
}

TEST(XmiEncoder, TimbresAreTheProgramsUsedWithTheirBanksInOrderOfFirstUse) {
  const std::vector<TSongCase> songs = SongCases();
  EXPECT_EQ(Timbres(EncodeXmi(songs[0].midi, "a.mid")), (std::vector<std::pair<int, int>>{{5, 0}}));
  EXPECT_EQ(Timbres(EncodeXmi(songs[1].midi, "b.mid")), (std::vector<std::pair<int, int>>{{0x10, 1}, {0x30, 0}}));
  EXPECT_EQ(Timbres(EncodeXmi(songs[2].midi, "c.mid")), (std::vector<std::pair<int, int>>{}));
}

TEST(XmiEncoder, WhatXmiCannotHoldIsRefusedNamingTheFileAndTheEvent) {
  const Bytes note{0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x40};
  const struct {
    Bytes midi;
    const char* message;
  } cases[] = {
      {MidiFile(0, 96, {Join({note, {0x00, 0xFF, 0x21, 0x01, 0x00}, End})}), "a port meta event (FF 21)"},
      {MidiFile(0, 96, {Join({note, {0x00, 0xFF, 0x09, 0x01, 0x41}, End})}), "a meta event of type 9"},
      {MidiFile(0, 96, {Join({note, {0x00, 0xFF, 0x58, 0x02, 0x04, 0x02}, End})}), "a meta event of type 88"},
      {MidiFile(0, 96, {Join({note, {0x00, 0xF0, 0x81, 0x00}, Bytes(128, 0x01), End})}),
       "a system exclusive event of 128 bytes"},
      {MidiFile(0, 96, {Join({note, {0x00, 0xF7, 0x01, 0xF7}, End})}), "a continued system exclusive event"},
      {MidiFile(0, 96, {Join({note, {0x05, 0x80, 0x3C, 0x40}, End})}), "a note-off with no note sounding at tick 21"},
      {MidiFile(0, 96, {Join({note, {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, End})}), "a tempo of 0"},
      {MidiFile(2, 96, {Join({note, End})}), "format 2"},
      {MidiFile(0, 96, {Join({{0x00, 0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40}, End})}),
       "longer than"},
      {MidiFile(0, 96, {Bytes{0x00, 0x90, 0x3C}}), "not a MIDI file that can be read"},
  };
  for (const auto& item : cases) {
    try {
      EncodeXmi(item.midi, "dir/SONG.mid");
      ADD_FAILURE() << "accepted: " << item.message;
    } catch (const ELBXException& refusal) {
      const std::string message = refusal.what();
      EXPECT_EQ(message.rfind("dir/SONG.mid", 0), 0u) << message;
      EXPECT_NE(message.find(item.message), std::string::npos) << message;
    }
  }
}

TEST(StrictMidi, CutsEachTrackBehindItsEndOfTrackAndFixesItsLength) {
  const Bytes loose = MidiFile(0, 255, {Join({{0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x7F}, End, {0x00}})});
  const Bytes strict = StrictMidi(loose, "loose.mid");
  EXPECT_EQ(strict, MidiFile(0, 255, {Join({{0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x7F}, End})}));
  EXPECT_EQ(StrictMidi(strict, "strict.mid"), strict);
}
