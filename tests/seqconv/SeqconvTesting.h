// Helpers shared by the converter's tests: convert a song in a scratch folder
// and look at the track behind the fixed MIDI header.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "XmiWriter.h"

namespace seqconvtest {

using testkit::Bytes;
using testsupport::RunResult;

constexpr std::size_t kHeaderSize = 77;

// The track's events: everything behind the fixed header.
Bytes Track(const Bytes& midi);

// Bytes as "90 3C 64", for readable comparisons, and back.
std::string Hex(const Bytes& bytes);
Bytes FromHex(const std::string& text);

// An XMI file with one timbre around the given event stream.
Bytes XmiWithStream(const Bytes& stream);
Bytes XmiWithEvents(const std::vector<testkit::XmiEvent>& events);
// The same without the pad byte, so the event stream ends exactly at the end of the file.
Bytes UnpaddedXmi(const Bytes& stream);

struct Conversion {
  RunResult run;
  Bytes midi;  // the output file, empty when there is none
};

// Writes the XMI data as Temp.xmi into a scratch folder, runs
// "seqconv Temp.xmi" with the extra arguments and reads Temp.MID.
Conversion Convert(const Bytes& xmi, const std::vector<std::string>& extraArgs = {});

// The track of a conversion that must succeed.
Bytes ConvertedTrack(const Bytes& xmi, const std::vector<std::string>& extraArgs = {});

// Runs seqconv under a time and a file size limit, so that a conversion that
// never ends fails the test (exit status 124, or 153 for an output grown too
// large) instead of holding up the suite.
RunResult RunSeqconvGuarded(const std::vector<std::string>& args, const std::string& workDir);

}  // namespace seqconvtest
