#include "format/KindDetection.h"

#include <algorithm>
#include <cstring>

#include "format/ByteReader.h"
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

bool HasText(std::span<const std::uint8_t> bytes, std::size_t at, const char* text, std::size_t length) {
  TByteReader reader(bytes, at);
  return std::memcmp(reader.Bytes(length).data(), text, length) == 0;
}

bool IsRecordTable(std::span<const std::uint8_t> bytes, std::int32_t size) {
  const std::uint32_t count = U16At(bytes, 0);
  const std::uint32_t recordSize = U16At(bytes, 2);
  return static_cast<std::int64_t>(count) * recordSize + 4 == size;
}

bool IsPicture(std::span<const std::uint8_t> bytes, std::int32_t size) {
  TByteReader(bytes).Skip(18);  // the picture header must be there whole
  const std::int64_t frameCount = U16At(bytes, 6);
  if (size < 22 + 4 * frameCount) return false;
  return U32At(bytes, static_cast<std::size_t>(18 + 4 * frameCount)) == static_cast<std::uint32_t>(size);
}

}  // namespace

std::string DetectKindTag(std::span<const std::uint8_t> Bytes, std::int32_t Size, const std::string& ArchiveName,
                          std::int32_t Index) {
  std::string tag = DefaultKindTag;
  const bool terrain = Index == 0 && UpperCase(ExtractFileName(ArchiveName)) == TerrainArchiveName;
  if (terrain) tag = ".zunterraingfx";
  if (!terrain && Size >= 4 && IsRecordTable(Bytes, Size)) tag = ".zundata";
  if (Size >= 20 && HasText(Bytes, 16, MusicSignature, 4)) tag = ".xmi";
  if (Size >= 43 && HasText(Bytes, 16, SoundSignature, 20)) tag = ".voc";
  if (Size >= 22 && IsPicture(Bytes, Size)) tag = ".zungfx";
  return tag;
}
