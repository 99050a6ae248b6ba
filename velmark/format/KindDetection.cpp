/*
 * Picks an entry's kind tag by running a fixed chain of tests over its leading bytes, each able to
 * overwrite the tag left by the one before. Bytes may run on into the following entries, so the
 * Size checks in DetectKindTag and IsPicture, not the end of the span, keep the tests inside the
 * entry.
 */
#include "format/KindDetection.h"

#include <algorithm>
#include <cstring>

#include "format/ByteReader.h"
#include "format/EntryHeader.h"
#include "format/Picture.h"
#include "format/RecordTable.h"
#include "platform/Paths.h"

namespace {

const std::string TerrainArchiveName = "TERRAIN.LBX";
const char MusicSignature[] = "FORM";
const char SoundSignature[] = "Creative Voice File\x1A";

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; });
  return text;
}

// The length is passed in so that the terminating zero of the literal is not compared.
bool HasText(std::span<const std::uint8_t> bytes, std::size_t at, const char* text, std::size_t length) {
  TByteReader reader(bytes, at);
  return std::memcmp(reader.Bytes(length).data(), text, length) == 0;
}

// The product is taken in 64 bits, as two 16-bit factors can exceed 32 signed bits. 10 records of
// 20 bytes match a size of 204.
bool IsRecordTable(std::span<const std::uint8_t> bytes, std::int32_t size) {
  const std::uint32_t count = U16At(bytes, 0);
  const std::uint32_t recordSize = U16At(bytes, 2);
  return static_cast<std::int64_t>(count) * recordSize + static_cast<std::int64_t>(RecordTableHeaderSize) == size;
}

bool IsPicture(std::span<const std::uint8_t> bytes, std::int32_t size) {
  TByteReader(bytes).Skip(PictureHeaderSize);  // the picture header must be there whole
  const std::int64_t frameCount = U16At(bytes, 6);
  // With 2 frames the last offset lies at 26, so a smaller size than 30 is refused before it is
  // read.
  if (size < static_cast<std::int64_t>(PictureHeaderSize) + 4 * (frameCount + 1)) return false;
  return U32At(bytes, static_cast<std::size_t>(PictureHeaderSize + 4 * frameCount)) == static_cast<std::uint32_t>(size);
}

}  // namespace

std::string DetectKindTag(std::span<const std::uint8_t> Bytes, std::int32_t Size, const std::string& ArchiveName,
                          std::int32_t Index) {
  std::string tag = DefaultKindTag;
  const bool terrain = Index == 0 && UpperCase(ExtractFileName(ArchiveName)) == TerrainArchiveName;
  if (terrain) tag = ".zunterraingfx";
  // Entry 0 of the terrain archive skips only this test; the later ones can still replace its tag.
  if (!terrain && Size >= 4 && IsRecordTable(Bytes, Size)) tag = ".zundata";
  if (Size >= 20 && HasText(Bytes, EntryHeaderSize, MusicSignature, 4)) tag = ".xmi";
  if (Size >= 43 && HasText(Bytes, EntryHeaderSize, SoundSignature, 20)) tag = ".voc";
  if (Size >= 22 && IsPicture(Bytes, Size)) tag = ".zungfx";
  return tag;
}
