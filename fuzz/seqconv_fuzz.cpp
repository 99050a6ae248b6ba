// The converter's fuzz entry point: the bytes are an XMI file, converted in
// memory with two loop replays, as the program converts a file. Refusing the
// input (a missing marker) is an expected answer; any output must be a MIDI
// file that the strict reader of the tests takes, else the run stops here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/seqconv/StrictMidi.h"
#include "seqconv.h"

namespace {

struct conversion_refused {};

void refuse() { throw conversion_refused{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  seqconv::quiet = 1;
  seqconv::loop = 2;
  seqconv::start_run();
  seqconv::error_stream = nullptr;
  seqconv::failure_hook = refuse;
  seqconv::dos_open_memory(seqconv::in, data, size);
  seqconv::dos_create_memory(seqconv::out);
  try {
    seqconv::decode_xmi();
  } catch (const conversion_refused&) {
    return 0;
  }
  std::string fault = strictmidi::Fault(seqconv::out.memory);
  if (!fault.empty()) {
    std::fprintf(stderr, "The converter wrote a damaged MIDI file: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
