#include "FuzzSupport.h"
#include "format/Midi.h"
#include "format/XmiEncoder.h"

// Reads a MIDI file as pack and lbxtool xmi do: cut behind its end-of-track
// events, and written as XMI.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    StrictMidi(bytes, "fuzz.mid");
    EncodeXmi(bytes, "fuzz.mid");
  });
}
