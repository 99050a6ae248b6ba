// Sound entries: a 16-byte entry header, then a VOC split into WAV and text files.
#include "archive/LBXClasses.h"
#include "converters/WavVocHeaders.h"

namespace {

constexpr std::int32_t EntryHeaderSize = 16;

}  // namespace

void TLBXFileContents::SaveVocAsWav(const std::string& FileName) {
  // An entry whose VOC signature does not match simply yields no files.
  SplitVocFile(LBXFile->FileName, FileName, Offset + EntryHeaderSize);
}
