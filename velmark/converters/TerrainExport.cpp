// Writes the terrain tile set: one BMP file per tile and one sheet that shows
// every tile with its number beneath it.
//
// Terrain entry (the first entry of the terrain archive), little-endian:
//   0     192 bytes  prefix, skipped
//   192   N tile records of 384 bytes each:
//           0    u16  width, always 20
//           2    u16  height, always 18
//           4    12 bytes, ignored
//           16   360 colour codes, column by column: code of (x, y) at 16 + 18x + y
//           376  8 bytes, ignored
#include <array>
#include <cstdint>
#include <memory>

#include "Palette.h"
#include "archive/LBXClasses.h"
#include "driver/StringUtils.h"
#include "platform/Bitmap.h"
#include "platform/Paths.h"

namespace {

constexpr std::int64_t PrefixSize = 192;
constexpr std::int64_t TileRecordSize = 384;
constexpr int TileWidth = 20;
constexpr int TileHeight = 18;
constexpr std::size_t TileHeaderSize = 16;
constexpr std::size_t TileTrailerSize = 8;

// The sheet: slots of (tile width + 3) x (2 x tile height + 3) pixels, 888 to a
// row, each holding a tile with its number 3 pixels below it. Whatever lies
// beyond the sheet's fixed size is cut off.
constexpr int TilesPerSheetRow = 888;
constexpr int SlotGap = 3;
constexpr int SheetWidth = 20430;
constexpr int SheetHeightInTiles = 5;
constexpr int LabelDigits = 4;
const std::string LabelFontName = "Arial Narrow";
constexpr int LabelFontSize = 8;

const std::string UnevenSizeMessage = "TERRAIN.LBX expected to be an even size";
const std::string TileSizeMessage = "All TERRAIN.LBX graphics expected to be 20x18";

struct TSlot {
  int X, Y;
};

TSlot SlotOf(int tile) {
  return {(TileWidth + SlotGap) * (tile % TilesPerSheetRow) + SlotGap,
          (2 * TileHeight + SlotGap) * (tile / TilesPerSheetRow) + SlotGap};
}

std::int32_t TileCount(std::int32_t entrySize) {
  const std::int64_t tileBytes = static_cast<std::int64_t>(entrySize) - PrefixSize;
  if (tileBytes < 0 || tileBytes % TileRecordSize != 0) throw Exception(UnevenSizeMessage);
  return static_cast<std::int32_t>(tileBytes / TileRecordSize);
}

// Reads one tile record and returns its colour codes, column by column.
std::array<std::uint8_t, TileWidth * TileHeight> ReadTile(TStream& archive) {
  std::array<std::uint8_t, TileHeaderSize> header;
  archive.ReadBuffer(header.data(), header.size());
  const unsigned width = header[0] | (header[1] << 8);
  const unsigned height = header[2] | (header[3] << 8);
  if (width != TileWidth || height != TileHeight) throw Exception(TileSizeMessage);

  std::array<std::uint8_t, TileWidth * TileHeight> codes;
  archive.ReadBuffer(codes.data(), codes.size());
  std::array<std::uint8_t, TileTrailerSize> trailer;
  archive.ReadBuffer(trailer.data(), trailer.size());
  return codes;
}

}  // namespace

void TLBXFileContents::SaveTerrainAsBitmaps(const std::string& FileName) {
  std::unique_ptr<TFileStream> archive = OpenEntry(PrefixSize);
  const std::int32_t tileCount = TileCount(Size);
  const TColorTable colors = BuildColorTable();

  TBitmap tile;
  tile.SetSize(TileWidth, TileHeight);
  TBitmap sheet;
  sheet.SetWidth(SheetWidth);
  sheet.SetHeight(SheetHeightInTiles * tile.Height());
  sheet.Canvas.Font.Name = LabelFontName;
  sheet.Canvas.Font.Size = LabelFontSize;

  const std::string tileBaseName = StripFileExt(FileName) + "_";
  for (std::int32_t n = 0; n < tileCount; ++n) {
    const auto codes = ReadTile(*archive);
    const TSlot slot = SlotOf(n);
    for (int x = 0; x < TileWidth; ++x)
      for (int y = 0; y < TileHeight; ++y) {
        const TColor color = colors[codes[TileHeight * x + y]];
        tile.SetPixel(x, y, color);
        sheet.SetPixel(slot.X + x, slot.Y + y, color);
      }
    const std::string label = PadLeft(std::to_string(n), "0", LabelDigits);
    sheet.Canvas.TextOut(slot.X, slot.Y + TileHeight + SlotGap, label);
    tile.SaveToFile(tileBaseName + label + ".bmp");
  }
  sheet.SaveToFile(ChangeFileExt(FileName, ".bmp"));
}
