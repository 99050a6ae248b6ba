// SOUND.LBX: sound entries, each a 16-byte entry header and a VOC: a text
// block and a mono beep, then a stereo chord with an explicit format.
#include "LbxWriter.h"
#include "Samples.h"
#include "VocWriter.h"

using namespace testkit;

namespace {

constexpr unsigned BeepTimeConstant = 131;  // 1000000 / (256 - 131) = 8000 Hz
constexpr double BeepRate = 8000.0;
constexpr std::uint32_t ChordRate = 22050;

// A quarter of a second at 440 Hz, 8-bit mono.
Bytes BeepEntry() {
  Bytes beep = SineSamples(2000, 440.0 / BeepRate);
  return WithEntryHeader(MakeVoc({VocTextBlock("Sample beep: 440 Hz, a quarter of a second"),
                             VocSoundBlock(BeepTimeConstant, beep), VocTerminator()}));
}

// A fifth of a second with 440 Hz on the left and 660 Hz on the right, 8-bit stereo.
Bytes ChordEntry() {
  const std::size_t frames = ChordRate / 5;
  Bytes left = SineSamples(frames, 440.0 / ChordRate, 80.0);
  Bytes right = SineSamples(frames, 660.0 / ChordRate, 80.0);
  Bytes interleaved;
  for (std::size_t i = 0; i < frames; ++i) {
    interleaved.push_back(left[i]);
    interleaved.push_back(right[i]);
  }
  return WithEntryHeader(MakeVoc({VocFormatSoundBlock({ChordRate, 8, 2, 0}, interleaved), VocTerminator()}));
}

}  // namespace

void MakeSampleSounds(const std::string& folder) {
  WriteBytes(folder + "/SOUND.LBX", MakeLbx({BeepEntry(), ChordEntry()}));
}
