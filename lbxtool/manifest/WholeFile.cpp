/*
 * Reads a file into memory in one piece, and saves text by renaming a finished scratch file over
 * its target.
 */
#include "manifest/WholeFile.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/Streams.h"

std::vector<std::uint8_t> ReadWholeFile(const std::string& Path) {
  TFileStream file(Path, TFileMode::OpenRead);
  const std::int64_t size = file.Size();
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > LargestEntry)
    throw Exception(Path + " holds " + std::to_string(size) + " bytes, more than an archive entry can");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void SaveTextReplacing(const std::string& Path, const std::string& Text, const std::string& What) {
  const std::string scratch = Path + ".part";
  DeleteFile(scratch);
  {
    // The inner block closes the stream before the file is renamed.
    TFileStream file(scratch, TFileMode::Create);
    file.WriteBuffer(Text.data(), Text.size());
  }
  std::string error;
  if (!RenameFile(scratch, Path, error)) {
    DeleteFile(scratch);
    throw Exception("Cannot write " + What + " \"" + Path + "\". " + error);
  }
}
