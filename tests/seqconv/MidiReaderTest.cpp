// A song made by our XMI writer, converted, and read back by an independent
// MIDI reader (mido): every note must sound at the scaled time.
#include <gtest/gtest.h>

#include <sstream>

#include "SeqconvTesting.h"

namespace {

using namespace seqconvtest;
using namespace testkit;
using namespace testsupport;

// Lists the notes as "on|off key velocity tick" with absolute tick times. The
// track ends with a delta time behind its end-of-track event, which mido does
// not accept, so that last byte is taken off (and the track length with it).
const char* const kReader = R"(
import io, sys, mido
data = bytearray(open(sys.argv[1], 'rb').read())
assert data[-4:] == b'\xff\x2f\x00\x00', data[-4:]
data = data[:-1]
data[18:22] = (len(data) - 22).to_bytes(4, 'big')
song = mido.MidiFile(file=io.BytesIO(bytes(data)))
print('type', song.type, 'division', song.ticks_per_beat, 'tracks', len(song.tracks))
tick = 0
for message in song.tracks[0]:
    tick += message.time
    if message.type in ('note_on', 'note_off'):
        print(message.type, message.channel, message.note, message.velocity, tick)
    elif message.type == 'set_tempo':
        print('tempo', message.tempo, tick)
)";

TEST(MidiReader, ReadsEveryNoteAtItsScaledTime) {
  // Tempo 500000: every input tick is 4 output ticks.
  std::vector<XmiNote> tune{{60, 30, 90}, {62, 30, 91}, {64, 60, 92}, {kRest, 15}, {67, 45, 93}, {64, 120, 94}};
  XmiSong song = MelodySong(3, 19, 500000, tune);
  // A second voice holding a long note under the melody.
  song.events.insert(song.events.begin() + 2, NoteOn(4, 48, 80, 200));

  TempDir dir;
  WriteBytes(dir / "tune.xmi", MakeXmi(song));
  WriteBytes(dir / "reader.py", FromText(kReader));
  RunResult run = RunSeqconv({"tune.xmi", "/Q"}, dir.Path());
  ASSERT_EQ(run.exitCode, 255) << run.err;

  int status = -1;
  std::string listing = Shell("/usr/bin/python3 " + dir / "reader.py" + " " + dir / "tune.MID" + " 2>&1", &status);
  ASSERT_EQ(status, 0) << listing;

  std::ostringstream expected;
  expected << "type 0 division 255 tracks 1\n"
           << "tempo 500000 0\n"
           << "note_on 4 48 80 0\n";
  std::uint32_t start = 0;
  for (const XmiNote& note : tune) {
    if (note.key != kRest) {
      expected << "note_on 3 " << note.key << ' ' << note.velocity << ' ' << 4 * start << '\n';
      // The long note ends at 800, after the melody's fourth note has ended and before the fifth ends.
      if (start + note.length > 200 && start < 200) {
        expected << "note_off 4 48 127 800\n";
      }
      expected << "note_off 3 " << note.key << " 127 " << 4 * (start + note.length) << '\n';
    }
    start += note.length;
  }
  EXPECT_EQ(listing, expected.str());
}

}  // namespace
