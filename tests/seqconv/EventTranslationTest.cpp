// How the converter copies XMI events into the MIDI track: the fixed header,
// event lengths, tempo scaling, loop replay, the timbre statistics, the
// markers it looks for, and what it does with events it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "SeqconvTesting.h"

namespace {

using namespace seqconvtest;
using namespace testkit;

const char* const kEnd = "FF 2F 00 00";  // end of track and the delta time behind it

TEST(MidiHeader, IsFormatZeroWithDivision255AndA50ByteTextEvent) {
  Conversion conversion = Convert(XmiWithEvents({EndOfTrack()}));
  ASSERT_EQ(conversion.run.exitCode, 255) << conversion.run.err;
  const Bytes& midi = conversion.midi;
  ASSERT_EQ(midi.size(), kHeaderSize + 4);

  Bytes expectedStart = FromText("MThd");
  PutBytes(expectedStart, FromHex("00 00 00 06 00 00 00 01 00 FF"));
  PutText(expectedStart, "MTrk");
  PutBytes(expectedStart, FromHex("00 00 00 3B 00 FF 01 32"));  // track length 81 - 22
  EXPECT_EQ(Hex(Bytes(midi.begin(), midi.begin() + 26)), Hex(expectedStart));
  EXPECT_TRUE(std::all_of(midi.begin() + 26, midi.begin() + 76, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
      << "the credit text is printable ASCII";
  EXPECT_EQ(midi[76], 0x00);
}

TEST(EventTranslation, TempoAndEndOfTrackGiveThe88ByteFile) {
  Bytes stream = FromHex("FF 51 03 07 A1 20 FF 2F 00");
  Bytes xmi = UnpaddedXmi(stream);
  Conversion conversion = Convert(xmi);
  ASSERT_EQ(conversion.run.exitCode, 255) << conversion.run.err;

  ASSERT_EQ(conversion.midi.size(), 88u);
  EXPECT_EQ(Hex(Bytes(conversion.midi.begin() + 18, conversion.midi.begin() + 22)), "00 00 00 42");
  EXPECT_EQ(Hex(Track(conversion.midi)), "FF 51 03 07 A1 20 00 FF 2F 00 00");

  // One progress line per event at its offset, then the offset behind the last byte.
  std::size_t first = xmi.size() - stream.size();
  char expected[128];
  std::snprintf(expected, sizeof expected, "%06zu Bytes processed\r%06zu Bytes processed\r%06zu Bytes processed\r",
                first, first + 6, xmi.size());
  EXPECT_NE(conversion.run.out.find(expected), std::string::npos) << conversion.run.out;
}

struct CopyCase {
  const char* name;
  const char* stream;    // the event stream before the end of track
  const char* expected;  // the track before the end of track
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.stream; }

class EventCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(EventCopy, WritesTheEventWithItsTiming) {
  Bytes stream = FromHex(GetParam().stream);
  PutBytes(stream, FromHex("FF 2F 00"));
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithStream(stream))), Hex(FromHex(GetParam().expected + std::string(" ") + kEnd)));
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventCopy,
    testing::Values(
        CopyCase{"NoteOnGetsItsNoteOff", "90 3C 64 00 0A", "90 3C 64 00 80 3C 7F 0A"},
        CopyCase{"NoteOffChannelComesFromTheNoteOn", "95 3C 64 02 02", "95 3C 64 02 85 3C 7F 00"},
        CopyCase{"TwoByteEvents", "C0 05 D0 40", "C0 05 00 D0 40 00"},
        CopyCase{"ThreeByteEvents", "80 3C 40 A0 3C 10 B0 07 64 E0 00 40",
                 "80 3C 40 00 A0 3C 10 00 B0 07 64 00 E0 00 40 00"},
        CopyCase{"SystemExclusiveWithItsLength", "F0 03 41 10 F7", "F0 03 41 10 F7 00"},
        CopyCase{"TextMetaEvent", "FF 01 05 68 65 6C 6C 6F", "FF 01 05 68 65 6C 6C 6F 00"},
        CopyCase{"SequencerSpecificMetaEvent", "FF 7F 02 00 01", "FF 7F 02 00 01 00"},
        CopyCase{"MetaEventsOfFixedLength", "FF 00 02 00 01 FF 20 01 00 FF 54 05 01 02 03 04 05 FF 58 04 04 02 18 08 FF 59 02 00 00",
                 "FF 00 02 00 01 00 FF 20 01 00 00 FF 54 05 01 02 03 04 05 00 FF 58 04 04 02 18 08 00 FF 59 02 00 00 00"},
        CopyCase{"PortMetaEventIsLeftOut", "C0 05 03 FF 21 01 00 90 3C 64 00 02",
                 "C0 05 03 90 3C 64 00 80 3C 7F 02"},
        CopyCase{"IntervalBeforeTheFirstEventFollowsAnEmptyTextEvent", "05", "FF 01 00 05"},
        CopyCase{"UnknownMetaEventIsCopiedWithItsOwnLength", "C0 05 FF 60 01 02", "C0 05 00 FF 60 01 02 00"}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(EventTranslation, UnknownEventsAreReportedWithTheirPosition) {
  Bytes stream = FromHex("05 C0 05 FF 60 01 FF 2F 00");
  Bytes xmi = XmiWithStream(stream);
  std::size_t first = xmi.size() - stream.size() - 1;  // the stream is padded to even length
  Conversion conversion = Convert(xmi);
  EXPECT_EQ(conversion.run.exitCode, 255);
  EXPECT_NE(conversion.run.err.find("\nUnknown event: 5 at pos: " + std::to_string(first) + "\n"), std::string::npos)
      << conversion.run.err;
  EXPECT_NE(conversion.run.err.find("\nUnknown meta event: 60 at pos: " + std::to_string(first + 3) + "\n"),
            std::string::npos)
      << conversion.run.err;
}

// The track is ended with an end-of-track event of the converter's own.
TEST(EventTranslation, EndOfInputEndsTheTrack) {
  struct Case {
    const char* stream;
    const char* expected;
  };
  for (const Case& c : {
           Case{"90 3C 64 80", "90 3C 64 00 80 3C 7F 00 FF 2F 00 00"},  // a cut-off duration is queued as read
           Case{"90 3C 64", "90 3C 64 00 80 3C 7F 00 FF 2F 00 00"},     // no duration at all: 0
           Case{"FF 51 03 07", "FF 51 03 07 FF FF 00 FF 2F 00 00"},     // bytes beyond the end read as FF
           Case{"C0 05 10", "C0 05 10 FF 2F 00 00"},
       }) {
    Conversion conversion = Convert(UnpaddedXmi(FromHex(c.stream)));
    EXPECT_EQ(conversion.run.exitCode, 255) << c.stream;
    EXPECT_EQ(Hex(Track(conversion.midi)), c.expected) << c.stream;
    EXPECT_EQ(conversion.midi.size() - 22, (std::uint32_t{conversion.midi[20]} << 8) | conversion.midi[21]);
  }
}

TEST(TempoScaling, TempoSetsTheFactorForTheIntervalBehindIt) {
  // 2000000 / 500000 = 4.0 output ticks per input tick
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents({Tempo(500000), EndOfTrack(30)}))),
            "FF 51 03 07 A1 20 78 FF 2F 00 00");
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents({Tempo(500000), NoteOn(0, 0x3C, 0x64, 5), EndOfTrack(5)}))),
            "FF 51 03 07 A1 20 00 90 3C 64 14 80 3C 7F 00 FF 2F 00 00");
}

TEST(TempoScaling, FactorIsSinglePrecisionAndEachValueIsRoundedOnItsOwn) {
  // 2000000 / 2400000 in single precision lies just below 5/6, so 3 ticks give
  // 2.4999999 + 0.5, truncated to 2 (double precision would give 3).
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents({Tempo(2400000), EndOfTrack(3)}))), "FF 51 03 24 9F 00 02 FF 2F 00 00");
  // 8/3 per tick: every 1-tick interval gives 3, no remainder is carried on.
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents(
                {Tempo(750000), ProgramChange(0, 1, 1), ProgramChange(0, 2, 1), ProgramChange(0, 3, 1), EndOfTrack()}))),
            "FF 51 03 0B 71 B0 03 C0 01 03 C0 02 03 C0 03 00 FF 2F 00 00");
}

TEST(TempoScaling, TempoZeroKeepsTheFactor) {
  EXPECT_EQ(Hex(ConvertedTrack(XmiWithEvents({Tempo(500000), Tempo(0), EndOfTrack(30)}))),
            "FF 51 03 07 A1 20 00 FF 51 03 00 00 00 78 FF 2F 00 00");
}

struct LoopCase {
  const char* name;
  std::vector<std::string> args;
  int sections;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << arg << ' ';
}

class LoopReplay : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopReplay, ConvertsTheSectionOnceMoreForEveryLoop) {
  Bytes xmi = XmiWithEvents({Controller(0, 116, 0), NoteOn(0, 0x3C, 0x64, 1), Controller(0, 117, 0, 2), EndOfTrack()});
  std::string expected;
  for (int i = 0; i < GetParam().sections; ++i) expected += "B0 74 00 00 90 3C 64 01 80 3C 7F 01 ";
  expected += "B0 75 00 00 FF 2F 00 00";
  EXPECT_EQ(Hex(ConvertedTrack(xmi, GetParam().args)), expected);
}

INSTANTIATE_TEST_SUITE_P(Options, LoopReplay,
                         testing::Values(LoopCase{"NoOption", {}, 1}, LoopCase{"Zero", {"/L0"}, 1},
                                         LoopCase{"Two", {"/L2"}, 3}, LoopCase{"LowerCase", {"/l2"}, 3},
                                         LoopCase{"LastOneWins", {"/L1", "/L2"}, 3},
                                         LoopCase{"SpaceInFrontAndTextBehind", {"/L 2x"}, 3},
                                         LoopCase{"Low16BitsCount", {"/L65538"}, 3},
                                         LoopCase{"Negative", {"/L-1"}, 1}, LoopCase{"NoDigits", {"/Lx"}, 1}),
                         [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(TimbreStatistics, BanksTellDrumsFromInstruments) {
  struct Case {
    std::vector<XmiTimbre> timbres;
    const char* counts;
  };
  std::vector<XmiTimbre> many(256, XmiTimbre{1, 0});  // the entry count 256 reads as a drum pair
  for (const Case& c : {
           Case{{{10, 0}, {20, 127}, {30, 0}}, "Number of instruments: 3\nNumber of drums:       1\n"},
           Case{{}, "Number of instruments: 1\nNumber of drums:       0\n"},
           Case{many, "Number of instruments: 256\nNumber of drums:       1\n"},
       }) {
    XmiSong song;
    song.timbres = c.timbres;
    song.events = {EndOfTrack()};
    Conversion conversion = Convert(MakeXmi(song));
    EXPECT_EQ(conversion.run.exitCode, 255);
    EXPECT_NE(conversion.run.out.find(c.counts), std::string::npos) << conversion.run.out;
  }
}

// The byte in front of a marker equals the marker's first letter; the scan
// must still find the marker right behind it.
TEST(MarkerScan, FindsAMarkerRightBehindItsOwnFirstLetter) {
  Bytes expectedTrack = FromHex("90 3C 64 01 80 3C 7F 00 FF 2F 00 00");

  // The sequence's FORM size ends in 0x58 ("X") right in front of "XMIDTIMB".
  Bytes xmi;
  for (unsigned textLength = 0; textLength < 80; ++textLength) {
    Bytes text = FromHex("FF 01");
    PutU8(text, textLength);
    PutBytes(text, Repeat('a', textLength));
    xmi = XmiWithEvents({RawEvent(text), NoteOn(0, 0x3C, 0x64, 1), EndOfTrack(1)});
    std::string asText(xmi.begin(), xmi.end());
    if (asText.find("XXMIDTIMB") != std::string::npos) {
      expectedTrack.insert(expectedTrack.begin(), text.begin(), text.end());
      expectedTrack.insert(expectedTrack.begin() + static_cast<long>(text.size()), 0x00);
      break;
    }
  }
  ASSERT_NE(std::string(xmi.begin(), xmi.end()).find("XXMIDTIMB"), std::string::npos);
  EXPECT_EQ(Hex(ConvertedTrack(xmi)), Hex(expectedTrack));

  // A chunk between the timbres and the events ends in 0x45 ("E") right in front of "EVNT".
  XmiLayout layout = XmiLayoutFor({{{1, 0}}, {NoteOn(0, 0x3C, 0x64, 1), EndOfTrack(1)}});
  PutText(layout.between, "RBRN");
  PutU32BE(layout.between, 2);
  PutBytes(layout.between, FromHex("00 45"));
  xmi = MakeXmi(layout);
  ASSERT_NE(std::string(xmi.begin(), xmi.end()).find("EEVNT"), std::string::npos);
  EXPECT_EQ(Hex(ConvertedTrack(xmi)), "90 3C 64 01 80 3C 7F 00 FF 2F 00 00");
}

TEST(MarkerScan, MissingMarkerEndsWithAMessageAndNoOutputFile) {
  struct Case {
    const char* marker;
    const char* replacement;
  };
  Bytes valid = XmiWithEvents({NoteOn(0, 0x3C, 0x64, 1), EndOfTrack(1)});
  for (const Case& c : {Case{"XMIDTIMB", "XMIDTIMX"}, Case{"EVNT", "EVNX"}, Case{"", ""}}) {
    Bytes xmi;
    std::string text(valid.begin(), valid.end());
    if (*c.marker != '\0') {
      text.replace(text.find(c.marker), std::string(c.marker).size(), c.replacement);
      xmi = Bytes(text.begin(), text.end());
    }  // else: an empty file
    Conversion conversion = Convert(xmi);
    std::string expectedMarker = *c.marker != '\0' ? c.marker : "XMIDTIMB";
    EXPECT_EQ(conversion.run.exitCode, 1) << expectedMarker;
    EXPECT_NE(conversion.run.err.find("\"" + expectedMarker + "\""), std::string::npos) << conversion.run.err;
    EXPECT_TRUE(conversion.midi.empty()) << "no output file is left for " << expectedMarker;
  }
}

}  // namespace
