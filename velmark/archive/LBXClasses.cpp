/*
 * Builds an archive's entry list from its directory and serves entry bytes as spans cut from one
 * view of the file. ReadDirectory has to come first, since View goes through Stream, which throws
 * until then. The list holds raw pointers that the archive owns, and an entry deleted by itself
 * leaves the list in its destructor.
 */
#include "archive/LBXClasses.h"

#include <algorithm>

#include "format/LbxDirectory.h"
#include "format/StringUtils.h"

TLBXFileContents::TLBXFileContents(TLBXFile* Owner) : LBXFile(Owner) {}

TLBXFileContents::~TLBXFileContents() {
  if (LBXFile == nullptr) return;
  auto& list = LBXFile->Contents;
  auto slot = std::find(list.begin(), list.end(), this);
  if (slot != list.end()) list.erase(slot);
}

std::span<const std::uint8_t> TLBXFileContents::BytesOnward() const {
  const std::span<const std::uint8_t> archive = LBXFile->View();
  // Clamped because subspan may not start past the end; an Offset beyond the file gives an empty
  // span.
  const std::size_t start = std::min(static_cast<std::size_t>(Offset), archive.size());
  return archive.subspan(start);
}

std::span<const std::uint8_t> TLBXFileContents::Bytes() const {
  const std::span<const std::uint8_t> onward = BytesOnward();
  // In a 1000-byte file, an entry at 900 with Size 300 gets 100 bytes.
  return onward.first(std::min(static_cast<std::size_t>(Size), onward.size()));
}

TLBXFile::TLBXFile(std::string FileName) : FileName(std::move(FileName)) {}

TLBXFile::~TLBXFile() { Clear(); }

TLBXFileContents* TLBXFile::Adopt(std::unique_ptr<TLBXFileContents> entry) {
  // Listed before release, so if push_back throws, the unique_ptr still frees the entry.
  Contents.push_back(entry.get());
  return entry.release();
}

void TLBXFile::Clear() {
  // The list is emptied before the entries go, so that none has to look for
  // itself in it: clearing takes time in proportion to the entries.
  std::vector<TLBXFileContents*> entries;
  entries.swap(Contents);
  for (TLBXFileContents* entry : entries) delete entry;
}

TFileStream& TLBXFile::Stream() const {
  if (!stream_) throw Exception("The archive " + FileName + " has not been opened");
  return *stream_;
}

std::span<const std::uint8_t> TLBXFile::View() const {
  std::span<const std::uint8_t> bytes = Stream().View();
  // Set once: later calls only read, so threads may call View once the first call is done.
  if (!viewed_) viewed_ = true;
  return bytes;
}

void TLBXFile::ReadDirectory(bool DetectKinds) {
  Clear();
  viewed_ = false;
  stream_ = std::make_unique<TFileStream>(FileName, TFileMode::OpenRead);

  std::vector<std::uint8_t> head(
      static_cast<std::size_t>(std::min<std::int64_t>(stream_->Size(), MaxLbxDirectorySize)));
  stream_->Seek(0);
  stream_->ReadBuffer(head.data(), head.size());
  const TLbxDirectory directory = DecodeLbxDirectory(head, FileName);
  reserved_ = directory.Reserved;

  Contents.reserve(directory.Entries.size());
  for (std::size_t i = 0; i < directory.Entries.size(); ++i) {
    TLBXFileContents* entry = Adopt(std::make_unique<TLBXFileContents>(this));
    entry->FileName = EntryBaseName(FileName, static_cast<std::int32_t>(i));
    entry->Offset = directory.Entries[i].Offset;
    entry->Size = directory.Entries[i].Size;
  }
  // A second pass, once the entries have their base names, Offset and Size. Only DetectKinds
  // reaches View here, through BytesOnward; without it HasView stays false.
  for (std::int32_t i = 0; i < Count(); ++i) {
    TLBXFileContents* entry = Items(i);
    entry->FileName += DetectKinds ? DetectKindTag(entry->BytesOnward(), entry->Size, FileName, i) : DefaultKindTag;
  }
}
