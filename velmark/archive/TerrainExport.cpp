// Writes the terrain tile set: one BMP file per tile and one sheet that shows
// every tile with its number beneath it.
#include "archive/LBXClasses.h"
#include "archive/OutputFile.h"
#include "format/Bmp.h"
#include "format/Palette.h"
#include "format/StringUtils.h"
#include "format/Terrain.h"
#include "platform/Bitmap.h"

namespace {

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

struct TSlot {
  int X, Y;
};

TSlot SlotOf(int tile) {
  return {(TerrainTileWidth + SlotGap) * (tile % TilesPerSheetRow) + SlotGap,
          (2 * TerrainTileHeight + SlotGap) * (tile / TilesPerSheetRow) + SlotGap};
}

void SaveBitmap(const TBitmap& bitmap, const std::string& fileName, TLBXFileContents::TImageWriter write) {
  TOutputFile output(fileName);
  write(output.Sink(), bitmap);
  output.Close();
}

// The plan names a file per tile, in order, then the sheet.
void SaveTerrain(const TLBXFileContents& entry, const TOutputPlan& plan, const std::string& folder,
                 TLBXFileContents::TImageWriter write) {
  const std::span<const std::uint8_t> bytes = entry.Bytes();
  const std::int32_t tileCount = TerrainTileCount(entry.Size);
  const TColorTable colors = BuildColorTable();

  TBitmap tile;
  tile.SetSize(TerrainTileWidth, TerrainTileHeight);
  TBitmap sheet;
  sheet.SetWidth(SheetWidth);
  sheet.SetHeight(SheetHeightInTiles * tile.Height());
  sheet.Canvas.Font.Name = LabelFontName;
  sheet.Canvas.Font.Size = LabelFontSize;

  for (std::int32_t n = 0; n < tileCount; ++n) {
    const TTerrainTile codes = DecodeTerrainTile(bytes, n);
    const TSlot slot = SlotOf(n);
    for (int x = 0; x < TerrainTileWidth; ++x)
      for (int y = 0; y < TerrainTileHeight; ++y) {
        const TColor color = colors[codes[TerrainTileHeight * x + y]];
        tile.SetPixel(x, y, color);
        sheet.SetPixel(slot.X + x, slot.Y + y, color);
      }
    const std::string label = PadLeft(std::to_string(n), "0", LabelDigits);
    sheet.Canvas.TextOut(slot.X, slot.Y + TerrainTileHeight + SlotGap, label);
    SaveBitmap(tile, folder + plan.Files.at(static_cast<std::size_t>(n)).Name, write);
  }
  SaveBitmap(sheet, folder + plan.Files.back().Name, write);
}

}  // namespace

void TLBXFileContents::SaveTerrainAsImages(const TOutputPlan& Plan, const std::string& Folder, TImageWriter Write) {
  SaveTerrain(*this, Plan, Folder, Write);
}
