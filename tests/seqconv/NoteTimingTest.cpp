// How note durations turn into note-offs and intervals into delta times: the
// order of pending note-offs, the variable-length numbers written, and the
// limits of the 4-byte form. The queue's order shows in the note-off sequence.
#include <gtest/gtest.h>

#include <ostream>

#include "SeqconvTesting.h"

namespace {

using namespace seqconvtest;
using namespace testkit;

XmiEvent Note(unsigned key, std::uint32_t duration, std::uint32_t wait = 0) {
  return NoteOn(0, key, 0x64, duration, wait);
}

struct TimingCase {
  const char* name;
  std::vector<XmiEvent> events;
  const char* expected;  // the whole track
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.expected; }

class NoteTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(NoteTiming, WritesNoteOffsInQueueOrderWithTheirDeltaTimes) {
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents(GetParam().events))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, NoteTiming,
    testing::Values(
        // Pending 5, 5, 7 and a new 5: the new one goes directly behind the head.
        TimingCase{"EqualToTheHeadGoesBehindTheHead",
                   {Note(0x3C, 5), Note(0x3E, 5), Note(0x40, 7), Note(0x41, 5), EndOfTrack(10)},
                   "90 3C 64 00 90 3E 64 00 90 40 64 00 90 41 64 "
                   "05 80 3C 7F 00 80 41 7F 00 80 3E 7F 02 80 40 7F 03 FF 2F 00 00"},
        // Pending 3, 5, 5 and a new 5: the new one goes in front of both 5s.
        TimingCase{"EqualGoesInFrontOfTheEqualOnes",
                   {Note(0x3C, 3), Note(0x3E, 5), Note(0x40, 5), Note(0x41, 5), EndOfTrack(10)},
                   "90 3C 64 00 90 3E 64 00 90 40 64 00 90 41 64 "
                   "03 80 3C 7F 02 80 41 7F 00 80 40 7F 00 80 3E 7F 05 FF 2F 00 00"},
        // An interval of 10 with 3, 3, 12 pending: two note-offs, and 2 left for the third.
        TimingCase{"DueNoteOffsFallInsideTheInterval",
                   {Note(0x3C, 3), Note(0x3E, 3), Note(0x40, 12), ProgramChange(0, 1, 10), EndOfTrack(5)},
                   "90 3C 64 00 90 3E 64 00 90 40 64 03 80 3C 7F 00 80 3E 7F 07 "
                   "C0 01 02 80 40 7F 03 FF 2F 00 00"},
        // A note-off due exactly at the next event comes before it.
        TimingCase{"NoteOffDueAtTheNextEventComesFirst",
                   {Note(0x3C, 4), ProgramChange(0, 1, 4), EndOfTrack()},
                   "90 3C 64 04 80 3C 7F 00 C0 01 00 FF 2F 00 00"},
        // A later note that ends first is written first.
        TimingCase{"ShorterLaterNoteEndsFirst",
                   {Note(0x3C, 10), Note(0x3E, 2, 3), EndOfTrack(10)},
                   "90 3C 64 03 90 3E 64 02 80 3E 7F 05 80 3C 7F 03 FF 2F 00 00"},
        // Note-offs still pending at the end of the track are not written.
        TimingCase{"PendingNoteOffsAfterTheEndAreDropped",
                   {Note(0x3C, 10), EndOfTrack(3)},
                   "90 3C 64 03 FF 2F 00 00"}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST(DeltaTime, IsWrittenAsAVariableLengthNumber) {
  struct Case {
    std::uint32_t ticks;
    const char* encoded;
  };
  // The note's duration is read as a variable-length number as well (81 00 is 128).
  for (const Case& c : {Case{0, "00"}, Case{127, "7F"}, Case{128, "81 00"}, Case{16383, "FF 7F"},
                        Case{16384, "81 80 00"}}) {
    std::string expected = "90 3C 64 " + std::string(c.encoded) + " 80 3C 7F 00 FF 2F 00 00";
    EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents({Note(0x3C, c.ticks), EndOfTrack(c.ticks)}))), expected) << c.ticks;
  }
}

TEST(DeltaTime, IntervalIsTheSumOfItsBytes) {
  Bytes stream = EventStream({ProgramChange(0, 1), EndOfTrack(270)});
  ASSERT_EQ(Hex(stream), "C0 01 7F 7F 10 FF 2F 00");
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithStream(stream))), "C0 01 82 0E FF 2F 00 00");
}

// Tempo 1 makes every input tick 2000000 output ticks, so one byte of
// interval reaches far beyond what the 4-byte form can hold.
const XmiEvent kHugeFactor = Tempo(1);

TEST(DeltaTime, LargestValueUsesFourBytes) {
  // 2^28 - 1 ticks of duration, read before the tempo changes; the interval of 135 * 2000000 covers it.
  std::string expected = "90 3C 64 00 FF 51 03 00 00 01 FF FF FF 7F 80 3C 7F " +
                         Hex(VarLen(270000000 - 268435455)) + " FF 2F 00 00";
  Conversion conversion = Convert(XmiWithEvents({Note(0x3C, 268435455), kHugeFactor, EndOfTrack(135)}));
  EXPECT_EQ(conversion.run.exitCode, 255);
  EXPECT_EQ(Hex(Track(conversion.midi)), expected);
  EXPECT_EQ(conversion.run.err, "");
}

TEST(DeltaTime, ValuesBeyondFourBytesAreCutToTheLargestWithAMessage) {
  // An interval of 270000000 output ticks.
  Conversion conversion = Convert(XmiWithEvents({kHugeFactor, EndOfTrack(135)}));
  EXPECT_EQ(conversion.run.exitCode, 255);
  EXPECT_EQ(Hex(Track(conversion.midi)), "FF 51 03 00 00 01 FF FF FF 7F FF 2F 00 00");
  EXPECT_NE(conversion.run.err.find("Delta time 270000000 too large, written as 268435455"), std::string::npos)
      << conversion.run.err;

  // A duration of five bytes (2^28) is taken as 2^28 - 1.
  conversion = Convert(XmiWithEvents({RawEvent(FromHex("90 3C 64 81 80 80 80 00")), kHugeFactor, EndOfTrack(135)}));
  EXPECT_EQ(conversion.run.exitCode, 255);
  EXPECT_EQ(Hex(Track(conversion.midi)), "90 3C 64 00 FF 51 03 00 00 01 FF FF FF 7F 80 3C 7F " +
                                             Hex(VarLen(270000000 - 268435455)) + " FF 2F 00 00");
  EXPECT_NE(conversion.run.err.find("Note length of more than 4 bytes"), std::string::npos) << conversion.run.err;
}

TEST(Voices, CountsTheMostNoteOffsPendingAtOnce) {
  // Five notes, never more than three sounding together.
  Conversion conversion = Convert(XmiWithEvents({Note(0x3C, 10), Note(0x40, 10), Note(0x43, 10), Note(0x48, 5, 10),
                                                 Note(0x4C, 5), EndOfTrack(5)}));
  EXPECT_EQ(conversion.run.exitCode, 255);
  EXPECT_NE(conversion.run.out.find("\nMax. voices at a time: 3\n"), std::string::npos) << conversion.run.out;
}

}  // namespace
