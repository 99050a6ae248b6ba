// Event streams that leave the converter to decide what to write: a data byte
// where an event should begin, meta events it does not know, system statuses,
// lengths of 128 and more, bytes that do not fit their place, an input that
// ends early. Each output must be a MIDI file that a strict reader takes, with
// every event at the time the input gives it; mido (an independent reader)
// lists the events and their times.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "SeqconvTesting.h"
#include "StrictMidi.h"

namespace {

using namespace seqconvtest;
using namespace testkit;
using namespace testsupport;

struct OddCase {
  const char* name;
  std::string stream;     // the event stream, hex
  bool padded;            // false: the stream ends exactly at the end of the file
  std::string track;      // the expected track, hex
  std::string events;     // what mido reads: type@tick, one after the other
  std::string message;    // a part of the report on standard error, or empty for none
  std::vector<std::string> args = {};
};

std::string Long(std::size_t count, const char* byte) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += std::string(" ") + byte;
  return text;
}

std::vector<OddCase> OddCases() {
  return {
      {"IntervalFirst", "05 C0 05 FF 2F 00", true, "FF 01 00 05 C0 05 00 FF 2F 00 00",
       "text@0 program_change@5 end_of_track@5", "Unknown event: 5 at pos: "},
      {"PortEventThenInterval", "C0 05 03 FF 21 01 00 05 90 3C 64 02 02 FF 2F 00", true,
       "C0 05 03 FF 01 00 05 90 3C 64 02 80 3C 7F 00 FF 2F 00 00",
       "program_change@0 text@3 note_on@8 note_off@10 end_of_track@10", "Unknown event: 5 at pos: "},
      {"PortEventAtTheEndOfTheInput", "C0 05 02 FF 21 01 00", false, "C0 05 02 FF 2F 00 00",
       "program_change@0 end_of_track@2", ""},
      {"UnknownMetaEventWithItsOwnLength", "FF 09 03 41 42 43 01 C0 05 FF 2F 00", true,
       "FF 09 03 41 42 43 01 C0 05 00 FF 2F 00 00", "device_name@0 program_change@1 end_of_track@1",
       "Unknown meta event: 9 at pos: "},
      {"UnknownMetaEventOfLengthZero", "FF 60 00 02 C0 05 FF 2F 00", true, "FF 60 00 02 C0 05 00 FF 2F 00 00",
       "unknown_meta@0 program_change@2 end_of_track@2", "Unknown meta event: 60 at pos: "},
      {"UnknownMetaEventOf133Bytes", "FF 0A 85" + Long(133, "61") + " 03 FF 2F 00", true,
       "FF 0A 81 05" + Long(133, "61") + " 03 FF 2F 00 00", "unknown_meta@0 end_of_track@3",
       "Unknown meta event: A at pos: "},
      {"MetaTypeOfStatusSize", "FF 90 3C 64 00 FF 2F 00", true, "FF 01 00 00 90 3C 64 00 80 3C 7F 00 FF 2F 00 00",
       "text@0 note_on@0 note_off@0 end_of_track@0", "Unknown meta event: 90 at pos: "},
      {"SystemStatusTakenAsMeta", "F5 01 02 68 69 04 F7 51 03 07 A1 20 02 FE 2F 00", true,
       "FF 01 02 68 69 04 FF 51 03 07 A1 20 08 FF 2F 00 00", "text@0 set_tempo@4 end_of_track@12", ""},
      {"FixedMetaEventsWithWrongLengths", "FF 51 05 07 A1 20 01 FF 58 00 04 02 18 08 FF 2F 09", true,
       "FF 51 03 07 A1 20 04 FF 58 04 04 02 18 08 00 FF 2F 00 00", "set_tempo@0 time_signature@4 end_of_track@4", ""},
      {"TextOf128Bytes", "FF 01 80" + Long(128, "62") + " FF 2F 00", true,
       "FF 01 81 00" + Long(128, "62") + " 00 FF 2F 00 00", "text@0 end_of_track@0", ""},
      {"SysexOfLengthZero", "F0 00 01 FF 2F 00", true, "F0 00 01 FF 2F 00 00", "sysex@0 end_of_track@1", ""},
      {"SysexWithItsEnd", "F0 03 41 10 F7 FF 2F 00", true, "F0 03 41 10 F7 00 FF 2F 00 00", "sysex@0 end_of_track@0",
       ""},
      {"SysexOf129Bytes", "F0 81" + Long(128, "11") + " F7 FF 2F 00", true,
       "F0 81 01" + Long(128, "11") + " F7 00 FF 2F 00 00", "sysex@0 end_of_track@0", ""},
      {"SysexWithHighBytesInside", "F0 05 41 90 F7 FF F7 FF 2F 00", true, "F0 05 41 10 77 7F F7 00 FF 2F 00 00",
       "sysex@0 end_of_track@0", ""},
      {"SysexCutOffByTheEnd", "C0 05 F0 05 41 10", false, "C0 05 00 F0 05 41 10 7F 7F 7F 00 FF 2F 00 00",
       "program_change@0 sysex@0 end_of_track@0", ""},
      {"DataBytesOfStatusSize", "C0 85 01 90 BC E4 02 02 FF 2F 00", true,
       "C0 05 01 90 3C 64 02 80 3C 7F 00 FF 2F 00 00", "program_change@0 note_on@1 note_off@3 end_of_track@3", ""},
      {"EndInsideADuration", "90 3C 64 80", false, "90 3C 64 00 80 3C 7F 00 FF 2F 00 00",
       "note_on@0 note_off@0 end_of_track@0", ""},
      {"EndInsideAMetaEvent", "FF 51 03 07", false, "FF 51 03 07 FF FF 00 FF 2F 00 00", "set_tempo@0 end_of_track@0",
       ""},
      {"EndInsideAnInterval", "C0 05 10", false, "C0 05 10 FF 2F 00 00", "program_change@0 end_of_track@16", ""},
      {"EndRightBehindTheStatusOfAMetaEvent", "C0 05 FF", false, "C0 05 00 FF 01 00 00 FF 2F 00 00",
       "program_change@0 text@0 end_of_track@0", "Unknown meta event: FF at pos: "},
      {"LoopEndBeforeAnyLoopStart", "B0 75 00 C0 05 01 B0 74 00 C0 06 01 B0 75 00 FF 2F 00", true,
       "B0 75 00 00 C0 05 01 B0 74 00 00 C0 06 01 B0 74 00 00 C0 06 01 B0 75 00 00 FF 2F 00 00",
       "control_change@0 program_change@0 control_change@1 program_change@1 control_change@2 program_change@2 "
       "control_change@3 end_of_track@3",
       "", {"/L1"}},
  };
}

// Reads every MIDI file named on the command line with mido and prints
// "file: type@tick ..." per file. The converter ends each track with a delta
// time behind the end-of-track event, which mido does not take; the strict
// check has seen that this is all that follows, so it is cut off here.
const char* const kLister = R"(
import io, sys, mido
for path in sys.argv[1:]:
    data = bytearray(open(path, 'rb').read())
    assert data[-4:] == b'\xff\x2f\x00\x00', data[-4:]
    data = data[:-1]
    data[18:22] = (len(data) - 22).to_bytes(4, 'big')
    song = mido.MidiFile(file=io.BytesIO(bytes(data)))
    assert song.type == 0 and song.ticks_per_beat == 255 and len(song.tracks) == 1
    tick, listing = 0, []
    for message in song.tracks[0]:
        tick += message.time
        listing.append('%s@%d' % (message.type, tick))
    print(path.rsplit('/', 1)[-1] + ': ' + ' '.join(listing[1:]))
)";

TEST(OddInput, EveryOutputIsStrictMidiWithTheEventsAtTheirTimes) {
  TempDir listed;
  std::string files;
  std::map<std::string, std::string> expectedEvents;
  for (const OddCase& c : OddCases()) {
    Bytes stream = FromHex(c.stream);
    Conversion conversion = Convert(c.padded ? XmiWithStream(stream) : UnpaddedXmi(stream), c.args);
    ASSERT_EQ(conversion.run.exitCode, 255) << c.name << "\n" << conversion.run.err;
    EXPECT_EQ(Hex(Track(conversion.midi)), Hex(FromHex(c.track))) << c.name;
    EXPECT_EQ(strictmidi::Fault(conversion.midi), "") << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(conversion.run.err, "") << c.name;
    } else {
      EXPECT_NE(conversion.run.err.find(c.message), std::string::npos) << c.name << "\n" << conversion.run.err;
    }
    std::string file = std::string(c.name) + ".mid";
    WriteBytes(listed / file, conversion.midi);
    files += " " + listed / file;
    expectedEvents[file] = c.events;
  }

  WriteBytes(listed / "lister.py", FromText(kLister));
  int status = -1;
  std::string listing = Shell("/usr/bin/python3 " + listed / "lister.py" + files + " 2>&1", &status);
  ASSERT_EQ(status, 0) << listing;
  std::istringstream lines(listing);
  std::string line;
  std::size_t seen = 0;
  while (std::getline(lines, line)) {
    std::size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    std::string file = line.substr(0, colon);
    EXPECT_EQ(line.substr(colon + 2), expectedEvents[file]) << file;
    ++seen;
  }
  EXPECT_EQ(seen, expectedEvents.size()) << listing;
}

// The strict reader finds what the converter once wrote for such input: two
// delta times in a row, an interval copied as an event, a cut-short meta event,
// a data byte of status size, a track without its end.
TEST(OddInput, StrictReaderRefusesMisframedTracks) {
  Bytes header = Convert(XmiWithEvents({EndOfTrack()})).midi;
  ASSERT_GE(header.size(), kHeaderSize);
  header.resize(kHeaderSize);
  for (const char* track : {"20 C0 05 00 FF 2F 00 00", "05 90 3C 64 00 FF 2F 00 00", "FF 09 03 00 FF 2F 00 00",
                            "C0 85 00 FF 2F 00 00", "FF 51 05 07 A1 20 00 FF 2F 00 00", "C0 05 10",
                            "FF 2F 00 00 C0 05 00"}) {
    Bytes midi = header;
    PutBytes(midi, FromHex(track));
    std::uint32_t length = static_cast<std::uint32_t>(midi.size() - 22);
    for (int i = 0; i < 4; ++i) midi[18 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    EXPECT_NE(strictmidi::Fault(midi), "") << track;
  }
}

}  // namespace
