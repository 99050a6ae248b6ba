#include "LBXClasses.h"

#include <algorithm>

#include "driver/StringUtils.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint32_t LBXSignature = 0xFEAD;
// Offsets are signed 32-bit numbers; larger values cannot address an archive.
constexpr std::uint32_t LargestOffset = 0x7FFFFFFF;

std::string EntryBaseName(const std::string& archiveName, std::int32_t index) {
  return StripFileExt(archiveName) + "_" + PadLeft(std::to_string(index), "0", 3);
}

std::int32_t ReadOffset(TStream& archive, const std::string& archiveName, const std::string& what) {
  std::uint32_t offset = archive.ReadU32();
  if (offset > LargestOffset)
    throw ELBXException("'" + archiveName + "' contains '" + what + "' with an offset " +
                        std::to_string(offset) + " beyond the largest offset " + std::to_string(LargestOffset));
  return static_cast<std::int32_t>(offset);
}

}  // namespace

TLBXFileContents::TLBXFileContents(TLBXFile* Owner) : LBXFile(Owner) {}

TLBXFileContents::~TLBXFileContents() {
  if (LBXFile == nullptr) return;
  auto& list = LBXFile->Contents;
  auto slot = std::find(list.begin(), list.end(), this);
  if (slot != list.end()) list.erase(slot);
}

TLBXFile::TLBXFile(std::string FileName) : FileName(std::move(FileName)) {}

TLBXFile::~TLBXFile() { Clear(); }

TLBXFileContents* TLBXFile::Adopt(std::unique_ptr<TLBXFileContents> entry) {
  Contents.push_back(entry.get());
  return entry.release();
}

void TLBXFile::Clear() {
  while (Count() > 0) delete Contents.front();  // each entry takes itself out of the list
}

void TLBXFile::ReadDirectory(bool DetectKinds) {
  Clear();
  TFileStream archive(FileName, TFileMode::OpenRead);

  const std::uint16_t count = archive.ReadU16();
  if (archive.ReadU32() != LBXSignature)
    throw ELBXException(FileName + " bytes 3-6 were not the expected LBX signature $ADFE0000");
  archive.ReadU16();  // not interpreted

  for (std::int32_t i = 0; i < count; ++i) {
    TLBXFileContents* entry = Adopt(std::make_unique<TLBXFileContents>(this));
    entry->FileName = EntryBaseName(FileName, i);
  }
  for (TLBXFileContents* entry : Contents) entry->Offset = ReadOffset(archive, FileName, entry->FileName);
  std::int32_t following = ReadOffset(archive, FileName, "end of archive");

  for (std::int32_t i = count - 1; i >= 0; --i) {
    TLBXFileContents* entry = Items(i);
    if (entry->Offset > following)
      throw ELBXException("'" + FileName + "' contains '" + entry->FileName + "' with an offset " +
                          std::to_string(entry->Offset) + " past its ending " + std::to_string(following));
    entry->Size = following - entry->Offset;
    following = entry->Offset;
  }

  for (std::int32_t i = 0; i < count; ++i) {
    TLBXFileContents* entry = Items(i);
    entry->FileName += DetectKinds ? DetectKindTag(archive, FileName, i, entry->Offset, entry->Size)
                                   : DefaultKindTag;
  }
}
