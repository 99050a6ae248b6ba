// Broken XMI input of every kind must end the converter normally: with exit
// status 255 (converted as far as it went, into a well-formed MIDI file) or 1
// (refused), never with a crash, a memory fault or a conversion that does not end.
#include <gtest/gtest.h>

#include <random>

#include "SeqconvTesting.h"
#include "StrictMidi.h"

namespace {

using namespace seqconvtest;
using namespace testkit;
using namespace testsupport;

struct Malformed {
  std::string name;
  Bytes xmi;
  std::vector<std::string> args;
};

// Ends with its only end of track, so cuts and replaced bytes hit programs, tempo, controllers,
// sysex, text and notes alike.
std::vector<XmiEvent> RichEvents() {
  std::vector<XmiEvent> events{ProgramChange(1, 19), Tempo(600000), Controller(1, 116, 0),
                               RawEvent(FromHex("F0 03 41 10 F7")), RawEvent(FromHex("FF 01 03 61 62 63"), 2)};
  for (const XmiEvent& note : Melody(1, {{60, 30}, {64, 200}, {kRest, 10}, {67, 5000}})) {
    // Melody brings an end of track of its own; kept here, it would stop the song before the loop
    // end controller is reached.
    if (note.bytes[0] != 0xFF) events.push_back(note);
  }
  events.push_back(Controller(1, 117, 0, 40));
  events.push_back(EndOfTrack(3));
  return events;
}

// Draws from the caller's generator, so one more call, or another size, changes every random input
// built after it.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

std::vector<Malformed> MalformedInputs() {
  std::vector<Malformed> inputs;
  Bytes valid = XmiWithEvents(RichEvents());

  // Cuts at 1/16 to 15/16 of the file; part 0 and part 16 are left out because they would give an
  // empty file and the valid one.
  for (std::size_t part = 1; part < 16; ++part) {
    std::size_t cut = valid.size() * part / 16;
    inputs.push_back({"cut at " + std::to_string(cut), Bytes(valid.begin(), valid.begin() + static_cast<long>(cut)),
                      {"/L2"}});
  }

  // The fixed seed gives the same inputs on every run, so a failure can be repeated from the
  // input's name.
  std::mt19937 random(19930415);
  for (int i = 0; i < 8; ++i) {
    inputs.push_back({"random stream " + std::to_string(i), UnpaddedXmi(RandomBytes(random, 50 + random() % 250)), {"/L3"}});
  }
  // Both markers are planted between the random bytes, so the marker scan succeeds and the noise
  // is read as timbres and events.
  for (int i = 0; i < 4; ++i) {
    Bytes file = RandomBytes(random, 100 + random() % 200);
    PutText(file, "XMIDTIMB");
    PutBytes(file, RandomBytes(random, 20));
    PutText(file, "EVNT");
    PutBytes(file, RandomBytes(random, 100 + random() % 200));
    inputs.push_back({"random file " + std::to_string(i), file, {}});
  }

  // Status bytes replaced by small values, one event after the other.
  Bytes stream = EventStream(RichEvents());
  for (std::size_t at = 0; at < stream.size(); ++at) {
    // The test goes by value, not meaning: the last byte of tempo 600000 (09 27 C0) and the first
    // byte of a long duration are replaced too, while a high byte right behind another is left
    // alone.
    if (stream[at] < 0x80 || (at > 0 && stream[at - 1] >= 0x80)) continue;
    Bytes broken = stream;
    broken[at] = 0x05;
    inputs.push_back({"no status at " + std::to_string(at), XmiWithStream(broken), {}});
  }

  // The length 5 covers FF 61 FF 2F 00, so the end of track is swallowed as data.
  inputs.push_back({"unknown meta first", XmiWithStream(FromHex("FF 60 05 FF 61 FF 2F 00")), {}});
  inputs.push_back({"meta FF FF", XmiWithStream(FromHex("FF FF FF FF FF")), {}});
  inputs.push_back({"system status F1", XmiWithStream(FromHex("F1 F2 F3 F4")), {}});
  inputs.push_back({"sysex past the end", UnpaddedXmi(FromHex("C0 01 F0 FF 01 02")), {}});
  inputs.push_back({"text past the end", UnpaddedXmi(FromHex("FF 01 FF 61")), {}});
  // At seven bits per byte this duration exceeds both 32 bits and the four bytes MIDI allows.
  inputs.push_back({"endless duration", XmiWithStream(FromHex("90 3C 64 FF FF FF FF FF FF FF FF 7F 05 FF 2F 00")), {}});
  // Every duration byte announces another one, and the file ends first.
  inputs.push_back({"duration to the end", UnpaddedXmi(FromHex("90 3C 64 FF FF FF")), {}});
  inputs.push_back({"only the status", UnpaddedXmi(FromHex("90")), {}});
  Bytes bare = FromText("XMIDTIMB");
  PutBytes(bare, FromHex("00 00 00 02 01 00"));
  PutText(bare, "EVNT");
  inputs.push_back({"nothing behind the marker", bare, {}});
  Bytes hugeTimbres = FromText("XMIDTIMB");
  // The size claims far more than the 40000 bytes that follow, yet an EVNT marker does stand
  // behind them.
  PutBytes(hugeTimbres, FromHex("FF FF FF FF"));
  PutBytes(hugeTimbres, Repeat(0x01, 40000));
  PutText(hugeTimbres, "EVNT");
  PutBytes(hugeTimbres, FromHex("00 00 00 04 C0 01 FF 2F 00"));
  inputs.push_back({"huge timbre size", hugeTimbres, {}});
  inputs.push_back({"port meta before interval", XmiWithStream(FromHex("FF 21 01 00 05 90 3C 64 00 FF 2F 00")), {}});
  inputs.push_back({"loop end before loop start", XmiWithEvents({ProgramChange(0, 1), Controller(0, 117, 0, 3),
                                                                  Controller(0, 116, 0), Controller(0, 117, 0, 1),
                                                                  EndOfTrack()}),
                    {"/L3"}});
  // Tempo 1 gives the factor 2000000; times the largest four-byte interval, 268435455, that is
  // about 5.4e14, far beyond 32 bits.
  inputs.push_back({"huge interval", XmiWithEvents({Tempo(1), NoteOn(0, 60, 100, 0x0FFFFFFF), EndOfTrack(4000)}), {}});
  return inputs;
}

TEST(MalformedInput, EndsWithExitStatus255AndAValidFileOr1) {
  for (const Malformed& input : MalformedInputs()) {
    // A fresh folder per input keeps a Temp.MID of an earlier conversion from being checked in
    // place of a missing one.
    TempDir dir;
    WriteBytes(dir / "Temp.xmi", input.xmi);
    std::vector<std::string> args{"Temp.xmi", "/Q"};
    args.insert(args.end(), input.args.begin(), input.args.end());
    RunResult run = RunSeqconvGuarded(args, dir.Path());
    EXPECT_TRUE(run.exitCode == 255 || run.exitCode == 1)
        << input.name << ": exit status " << run.exitCode << "\n" << run.err.substr(0, 2000);
    if (run.exitCode == 255) {
      Bytes midi = ReadBytes(dir / "Temp.MID");
      EXPECT_EQ(strictmidi::Fault(midi), "") << input.name;
    }
  }
}

}  // namespace
