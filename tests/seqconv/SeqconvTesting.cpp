/*
 * Event bytes are wrapped in an XMI file, converted in a temporary folder and handed back as bytes
 * or hex text that tests can compare. ConvertedTrack chains Convert and Track, while the guarded
 * run works in a folder the caller supplies.
 */
#include "SeqconvTesting.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace seqconvtest {

using namespace testsupport;
using namespace testkit;

Bytes Track(const Bytes& midi) {
  // Convert leaves midi empty when no output was written, and begin() + 77 would then lie past the
  // end.
  if (midi.size() < kHeaderSize) return {};
  return Bytes(midi.begin() + kHeaderSize, midi.end());
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == ' ') continue;
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    // Together with the loop's own step this passes both digits: in "90 3C", at goes from 0 to 2
    // (the space), then 3.
    ++at;
  }
  return bytes;
}

Bytes XmiWithStream(const Bytes& stream) {
  XmiLayout layout;
  layout.timbre = TimbreBody({{0, 0}});
  layout.events = stream;
  return MakeXmi(layout);
}

Bytes XmiWithEvents(const std::vector<XmiEvent>& events) { return XmiWithStream(EventStream(events)); }

Bytes UnpaddedXmi(const Bytes& stream) {
  XmiLayout layout;
  layout.timbre = TimbreBody({{0, 0}});
  layout.events = stream;
  layout.pad = false;
  return MakeXmi(layout);
}

Conversion Convert(const Bytes& xmi, const std::vector<std::string>& extraArgs) {
  TempDir dir;
  WriteBytes(dir / "Temp.xmi", xmi);
  std::vector<std::string> args{"Temp.xmi"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  Conversion conversion;
  conversion.run = RunSeqconv(args, dir.Path());
  if (FileExists(dir / "Temp.MID")) conversion.midi = ReadBytes(dir / "Temp.MID");
  return conversion;
}

Bytes ConvertedTrack(const Bytes& xmi, const std::vector<std::string>& extraArgs) {
  Conversion conversion = Convert(xmi, extraArgs);
  // EXPECT records a failure and still reaches the return; ASSERT would need a void function.
  EXPECT_EQ(conversion.run.exitCode, 255) << conversion.run.err;
  return Track(conversion.midi);
}

RunResult RunSeqconvGuarded(const std::vector<std::string>& args, const std::string& workDir) {
  // A file size limit (in blocks) stops a runaway conversion from filling the disk first.
  std::vector<std::string> guarded{"-c", "ulimit -f 20000 && exec /usr/bin/timeout 30 \"$0\" \"$@\"", SEQCONV_EXE};
  // The shell takes SEQCONV_EXE as $0 and these as $@, so an argument containing spaces stays one
  // word.
  guarded.insert(guarded.end(), args.begin(), args.end());
  return Run("/bin/sh", guarded, workDir);
}

}  // namespace seqconvtest
