// Recognising what an entry holds from a few of its bytes. Every rule whose
// test holds sets the tag, so when several hold the last one decides.
//
//   terrain   entry 0 of an archive named TERRAIN.LBX (any letter case)
//   records   u16 count at 0, u16 record size at 2, count * size + 4 == entry size
//   music     "FORM" at 16, behind the 16-byte entry header
//   sound     "Creative Voice File" 0x1A at 16, entry of 43 bytes or more
//   picture   u16 frame count at 6; the last frame offset (u32 at 18 + 4 * count)
//             equals the entry size
#include <algorithm>
#include <cctype>
#include <cstring>

#include "LBXClasses.h"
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

struct TEntryReader {
  TStream& archive;
  std::int32_t offset;

  void Read(std::int64_t at, void* buffer, std::size_t count) {
    archive.Seek(static_cast<std::int64_t>(offset) + at);
    archive.ReadBuffer(buffer, count);
  }
  std::uint16_t U16(std::int64_t at) {
    archive.Seek(static_cast<std::int64_t>(offset) + at);
    return archive.ReadU16();
  }
  std::uint32_t U32(std::int64_t at) {
    archive.Seek(static_cast<std::int64_t>(offset) + at);
    return archive.ReadU32();
  }
  bool HasText(std::int64_t at, const char* text, std::size_t length) {
    char bytes[32];
    Read(at, bytes, length);
    return std::memcmp(bytes, text, length) == 0;
  }
};

bool IsRecordTable(TEntryReader& entry, std::int32_t size) {
  std::uint32_t count = entry.U16(0);
  std::uint32_t recordSize = entry.U16(2);
  return static_cast<std::int64_t>(count) * recordSize + 4 == size;
}

bool IsPicture(TEntryReader& entry, std::int32_t size) {
  std::uint8_t header[18];
  entry.Read(0, header, sizeof header);
  std::int64_t frameCount = header[6] | (header[7] << 8);
  if (size < 22 + 4 * frameCount) return false;
  return entry.U32(18 + 4 * frameCount) == static_cast<std::uint32_t>(size);
}

}  // namespace

std::string DetectKindTag(TStream& Archive, const std::string& ArchiveName, std::int32_t Index,
                          std::int32_t Offset, std::int32_t Size) {
  TEntryReader entry{Archive, Offset};
  std::string tag = DefaultKindTag;
  const bool terrain = Index == 0 && UpperCase(ExtractFileName(ArchiveName)) == TerrainArchiveName;
  if (terrain) tag = ".zunterraingfx";
  if (!terrain && Size >= 4 && IsRecordTable(entry, Size)) tag = ".zundata";
  if (Size >= 20 && entry.HasText(16, MusicSignature, 4)) tag = ".xmi";
  if (Size >= 43 && entry.HasText(16, SoundSignature, 20)) tag = ".voc";
  if (Size >= 22 && IsPicture(entry, Size)) tag = ".zungfx";
  return tag;
}
