#include "FuzzSupport.h"
#include "format/Voc.h"

// Walks every block and writes each sound's WAV header to memory, as the exporter does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDecoder(data, size, [](std::span<const std::uint8_t> bytes) {
    TVocReader reader(bytes);
    TVocBlock block;
    while (reader.Next(block)) {
      TMemorySink sink;
      if (block.Kind == TVocBlockKind::Sound) WriteWavHeader(sink, block.Format, block.Length);
      sink.Write(block.Data);
    }
  });
}
