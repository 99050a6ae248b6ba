// The conversion run on bytes in memory, as the fuzz entry runs it: the same
// output as the program writes into its file, and a failure that reaches the
// caller's hook instead of ending the process.
#include <gtest/gtest.h>

#include "SeqconvTesting.h"
#include "dos.h"
#include "seqconv.h"

namespace {

using namespace seqconvtest;
using namespace testkit;

struct Refused {};

void Refuse() { throw Refused{}; }

Bytes ConvertInMemory(const Bytes& xmi, std::int16_t loop) {
  seqconv::quiet = 1;
  seqconv::loop = loop;
  seqconv::start_run();
  seqconv::error_stream = nullptr;
  seqconv::dos_open_memory(seqconv::in, xmi.data(), xmi.size());
  seqconv::dos_create_memory(seqconv::out);
  seqconv::decode_xmi();
  return seqconv::out.memory;
}

TEST(MemoryConversion, WritesWhatTheProgramWrites) {
  std::vector<XmiEvent> looped{Controller(0, 116, 0), NoteOn(0, 60, 90, 30), NoteOn(1, 64, 90, 10, 5),
                               Tempo(400000, 3), Controller(0, 117, 0, 40), EndOfTrack(7)};
  for (const Bytes& xmi : {MakeXmi(MelodySong(1, 19, 500000, {{60, 30}, {62, 30}, {kRest, 15}, {64, 120}})),
                           XmiWithEvents(looped), UnpaddedXmi(FromHex("05 C0 05 FF 09 03 41 42 43 F0 82 01"))}) {
    Conversion conversion = Convert(xmi, {"/L2"});
    ASSERT_EQ(conversion.run.exitCode, 255) << conversion.run.err;
    EXPECT_EQ(Hex(ConvertInMemory(xmi, 2)), Hex(conversion.midi));
  }
}

// The program reads its input in windows and collects its output in a buffer of
// 64 KB: a song longer than both, played three times, has its header filled in
// after the buffer has gone to the file several times.
TEST(MemoryConversion, SongLongerThanTheReadWindowAndWriteBufferIsWrittenWhole) {
  std::vector<XmiNote> notes;
  for (unsigned i = 0; i < 30000; ++i) notes.push_back({40 + i % 50, 1 + i % 3});
  std::vector<XmiEvent> events{Controller(0, 116, 0)};
  for (const XmiEvent& event : Melody(0, notes)) events.push_back(event);
  events.insert(events.end() - 1, Controller(0, 117, 0));
  Bytes xmi = XmiWithEvents(events);
  ASSERT_GT(xmi.size(), 2 * seqconv::read_window);
  Conversion conversion = Convert(xmi, {"/L2"});
  ASSERT_EQ(conversion.run.exitCode, 255) << conversion.run.err;
  ASSERT_GT(conversion.midi.size(), 6 * seqconv::read_window);
  EXPECT_TRUE(ConvertInMemory(xmi, 2) == conversion.midi);
  EXPECT_EQ(Hex(Bytes(conversion.midi.end() - 4, conversion.midi.end())), "FF 2F 00 00");
}

TEST(MemoryConversion, FailureReachesTheHookAndTheNextConversionStartsAfresh) {
  seqconv::failure_hook = Refuse;
  Bytes song = XmiWithEvents({NoteOn(0, 60, 90, 30), EndOfTrack(2)});
  Bytes noEvents(song.begin(), song.end() - 14);  // cut inside the "EVNT" marker
  EXPECT_THROW(ConvertInMemory(noEvents, 0), Refused);
  EXPECT_EQ(Hex(Track(ConvertInMemory(song, 0))), "90 3C 5A 02 FF 2F 00 00");
  seqconv::failure_hook = nullptr;
}

// A run of the program carries the tempo's factor from one file to the next;
// a caller's conversion starts a run of its own (start_run), at factor 1.
TEST(MemoryConversion, ConversionAfterASongWithATempoStartsAtFactorOne) {
  Bytes plain = XmiWithEvents({NoteOn(0, 60, 90, 30), EndOfTrack(7)});
  ConvertInMemory(MakeXmi(MelodySong(1, 19, 250000, {{60, 30}})), 0);
  EXPECT_EQ(Hex(Track(ConvertInMemory(plain, 0))), "90 3C 5A 07 FF 2F 00 00");  // at factor 8: 90 3C 5A 38 ...
}

}  // namespace
