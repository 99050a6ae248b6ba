// The XMI writer that all converter tests and the sample set rely on.
#include <gtest/gtest.h>

#include "SeqconvTesting.h"

namespace {

using namespace seqconvtest;
using namespace testkit;

TEST(XmiWriter, LaysOutTheContainerWithPaddedChunks) {
  XmiSong song;
  song.timbres = {{5, 0}};
  song.events = {EndOfTrack()};
  Bytes expected = FromText("FORM");
  PutBytes(expected, FromHex("00 00 00 0E"));
  PutText(expected, "XDIRINFO");
  PutBytes(expected, FromHex("00 00 00 02 01 00"));
  PutText(expected, "CAT ");
  PutBytes(expected, FromHex("00 00 00 28"));
  PutText(expected, "XMIDFORM");
  PutBytes(expected, FromHex("00 00 00 1C"));
  PutText(expected, "XMIDTIMB");
  PutBytes(expected, FromHex("00 00 00 04 01 00 05 00"));
  PutText(expected, "EVNT");
  PutBytes(expected, FromHex("00 00 00 03 FF 2F 00 00"));
  EXPECT_EQ(Hex(MakeXmi(song)), Hex(expected));
}

TEST(XmiWriter, WritesIntervalsDurationsAndMelodies) {
  EXPECT_EQ(Hex(Interval(0)), "");
  EXPECT_EQ(Hex(Interval(127)), "7F");
  EXPECT_EQ(Hex(Interval(270)), "7F 7F 10");
  EXPECT_EQ(Hex(VarLen(0)), "00");
  EXPECT_EQ(Hex(VarLen(128)), "81 00");
  EXPECT_EQ(Hex(VarLen(0x0FFFFFFF)), "FF FF FF 7F");
  // Notes follow each other; a rest lengthens the wait before the next note.
  EXPECT_EQ(Hex(EventStream(Melody(2, {{60, 10, 100}, {kRest, 5}, {62, 200, 90}}))),
            "92 3C 64 0A 0F 92 3E 5A 81 48 7F 49 FF 2F 00");
}

}  // namespace
