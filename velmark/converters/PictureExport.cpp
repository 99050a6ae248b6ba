// Picture entries as one BMP file per frame, each showing the picture as it
// stands after that frame.
//
// Picture entry, little-endian, offsets counted from the entry's first byte:
//   0    u16  width
//   2    u16  height
//   4    u16  not read
//   6    u16  frame count F
//   8    6    not read
//   14   u16  palette info offset (0: the picture has no palette of its own)
//   16   u16  not read
//   18   u32  frame offsets, F + 1 of them; frame i runs up to offset i + 1
// Palette info block, 8 bytes at its offset:
//   0 u16 palette data offset, 2 u16 first colour, 4 u16 colour count, 6 u16 not read
// Palette data: colour count entries of red, green, blue, each a 6-bit value.
// Frames: see PictureDecoder.h.
#include <algorithm>
#include <vector>

#include "PictureDecoder.h"
#include "archive/LBXClasses.h"
#include "driver/StringUtils.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint32_t MaxFrameSize = 65500;
constexpr std::size_t PictureHeaderSize = 18;
constexpr std::size_t PaletteInfoSize = 8;
// Without a palette of its own a picture's mode 00 columns start runs at code 255.
constexpr unsigned PlainThresholdWithoutPalette = 255;
constexpr std::uint8_t ResetToBackground = 1;

unsigned U16At(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

std::uint32_t U32At(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

struct TPictureHeader {
  unsigned Width, Height, FrameCount, PaletteInfoOffset;
};

TPictureHeader ReadPictureHeader(TStream& archive) {
  std::uint8_t bytes[PictureHeaderSize];
  archive.ReadBuffer(bytes, sizeof bytes);
  return {U16At(bytes), U16At(bytes + 2), U16At(bytes + 6), U16At(bytes + 14)};
}

std::vector<std::uint32_t> ReadFrameOffsets(TStream& archive, unsigned frameCount) {
  std::vector<std::uint8_t> bytes(4 * (static_cast<std::size_t>(frameCount) + 1));
  archive.ReadBuffer(bytes.data(), bytes.size());
  std::vector<std::uint32_t> offsets(frameCount + 1);
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = U32At(&bytes[4 * i]);
  return offsets;
}

// Components are 6-bit values; stray high bits are dropped.
TColor ColorFrom6Bit(const std::uint8_t* rgb) {
  return MakeColor((rgb[0] & 0x3F) * 4, (rgb[1] & 0x3F) * 4, (rgb[2] & 0x3F) * 4);
}

// Lets the picture's own palette replace its stretch of Colors and returns the run
// threshold of mode 00 columns. Palette entries that would land beyond the table's
// last colour are read but ignored.
unsigned ReadPalette(TStream& archive, std::int64_t entryStart, unsigned infoOffset, TColorTable& Colors) {
  std::uint8_t info[PaletteInfoSize];
  archive.Seek(entryStart + infoOffset);
  archive.ReadBuffer(info, sizeof info);
  const unsigned dataOffset = U16At(info);
  const unsigned firstColor = U16At(info + 2);
  const unsigned colorCount = U16At(info + 4);

  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(colorCount));
  archive.Seek(entryStart + dataOffset);
  archive.ReadBuffer(rgb.data(), rgb.size());
  for (unsigned j = 0; j < colorCount && firstColor + j < Colors.size(); ++j)
    Colors[firstColor + j] = ColorFrom6Bit(&rgb[3 * j]);
  return firstColor + colorCount;
}

// The coded size of frame i; refuses frames that end before they start or do
// not fit the frame buffer.
std::uint32_t FrameSize(const std::vector<std::uint32_t>& offsets, unsigned i, const std::string& FileName) {
  if (offsets[i + 1] < offsets[i])
    throw ELBXException("Frame " + std::to_string(i) + " of " + FileName + " ends at offset " +
                        std::to_string(offsets[i + 1]) + " before it starts at offset " + std::to_string(offsets[i]));
  const std::uint32_t size = offsets[i + 1] - offsets[i];
  if (size > MaxFrameSize)
    throw ELBXException("Does not support encoded images larger than 65500 bytes, found image of size " +
                        std::to_string(size));
  return size;
}

std::string FrameFileName(const std::string& FileName, unsigned i) {
  return StripFileExt(FileName) + "_" + PadLeft(std::to_string(i), "0", 3) + ".bmp";
}

}  // namespace

void TLBXFileContents::SaveGraphicsAsBitmaps(const std::string& FileName) {
  std::unique_ptr<TFileStream> archive = OpenEntry();
  const TPictureHeader header = ReadPictureHeader(*archive);
  const std::vector<std::uint32_t> frameOffsets = ReadFrameOffsets(*archive, header.FrameCount);

  TColorTable colors = BuildColorTable();
  const unsigned plainThreshold = header.PaletteInfoOffset == 0
                                      ? PlainThresholdWithoutPalette
                                      : ReadPalette(*archive, Offset, header.PaletteInfoOffset, colors);

  TBitmap bitmap;
  bitmap.SetSize(static_cast<int>(header.Width), static_cast<int>(header.Height));
  bitmap.Fill(BackgroundColor);
  TFrameDecoder decoder(bitmap, colors, plainThreshold);
  std::vector<std::uint8_t> frame(MaxFrameSize);  // one buffer serves every frame

  for (unsigned i = 0; i < header.FrameCount; ++i) {
    const std::uint32_t size = FrameSize(frameOffsets, i, FileName);
    archive->Seek(static_cast<std::int64_t>(Offset) + frameOffsets[i]);
    archive->ReadBuffer(frame.data(), size);
    // A frame of no bytes has no reset flag: it leaves the picture as it was.
    if (size > 0) {
      if (i > 0 && frame[0] == ResetToBackground) bitmap.Fill(BackgroundColor);
      decoder.DrawFrame(frame.data(), size);
    }
    bitmap.SaveToFile(FrameFileName(FileName, i));
  }
}
