// TERRAIN.LBX: one terrain entry of three dozen tiles painted from palette
// codes (grass, water, hills, mountains, forest, shores, desert, rivers), so the
// tile sheet looks like a map maker's palette of ground.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "LbxWriter.h"
#include "Samples.h"
#include "TerrainWriter.h"

namespace {

using testkit::kTileHeight;
using testkit::kTileWidth;
using testkit::TerrainTile;

// Palette codes of the ground kinds, lightest first.
const std::uint8_t GrassCodes[] = {73, 74, 75, 76};
const std::uint8_t WaterCodes[] = {96, 98, 99, 100, 101};
const std::uint8_t HillCodes[] = {49, 50, 51, 52, 53};
const std::uint8_t RockCodes[] = {12, 10, 9, 8, 7};
const std::uint8_t SandCodes[] = {56, 57, 58, 50};
const std::uint8_t SnowCode = 15;
const std::uint8_t FlowerCodes[] = {209, 210, 199};
const std::uint8_t LeafCodes[] = {76, 77, 78};
const std::uint8_t TrunkCode = 54;

// A small fixed pseudo-random sequence, so every run paints the same tiles.
class TSpeckle {
 public:
  // The + 1 gives seed 0 a state other than zero; a state of 0 would stay 0 through every shift
  // and xor in Next.
  explicit TSpeckle(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  // Returns 0 to below - 1, so below must not be 0. Each call moves the state on, which makes the
  // order of the draws part of the picture.
  unsigned Next(unsigned below) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % below;
  }

 private:
  std::uint32_t state_;
};

// N is deduced from the table, so the index stays inside it even when codes are added or removed.
template <std::size_t N>
std::uint8_t Pick(const std::uint8_t (&codes)[N], TSpeckle& speckle) {
  return codes[speckle.Next(N)];
}

// Goes row by row, left to right. Painters that draw from a speckle inside the callback depend on
// this order: another order would give different tiles for the same seeds.
void ForEachPixel(const std::function<void(int x, int y)>& paint) {
  for (int y = 0; y < static_cast<int>(kTileHeight); ++y)
    for (int x = 0; x < static_cast<int>(kTileWidth); ++x) paint(x, y);
}

TerrainTile Grass(unsigned seed) {
  TerrainTile tile;
  TSpeckle speckle(seed);
  ForEachPixel([&](int x, int y) {
    const unsigned roll = speckle.Next(100);
    // Of 100 rolls, 3 give a flower and 42 the second grass code outright. The other 55 pick among
    // all four codes, so the second one covers about 56 percent of the tile.
    tile.At(x, y) = roll < 3 ? Pick(FlowerCodes, speckle) : roll < 45 ? GrassCodes[1] : Pick(GrassCodes, speckle);
  });
  return tile;
}

TerrainTile Water(unsigned seed) {
  TerrainTile tile;
  TSpeckle speckle(seed + 100);
  // Pixels with equal x + y share a code, which makes diagonal stripes seven columns apart; the
  // seed shifts them sideways.
  ForEachPixel([&](int x, int y) { tile.At(x, y) = (x + y + seed) % 7 == 0 ? WaterCodes[4] : WaterCodes[3]; });
  // Short crests of light water.
  for (int crest = 0; crest < 7; ++crest) {
    // The largest x is kTileWidth - 4, so a crest three pixels long stays within its row.
    const int x = static_cast<int>(speckle.Next(kTileWidth - 3));
    const int y = static_cast<int>(speckle.Next(kTileHeight));
    for (int dx = 0; dx < 3; ++dx) tile.At(x + dx, y) = dx == 1 ? WaterCodes[0] : WaterCodes[2];
  }
  return tile;
}

// A rounded hump standing on the ground line, lit from the left.
void PaintHill(TerrainTile& tile, double centre, double radius, double height, int ground) {
  ForEachPixel([&](int x, int y) {
    // Drops the lower half of the ellipse, which leaves a flat base on the ground row.
    if (y > ground) return;
    // Both distances are scaled so that reach is 1 on the outline. With centre 10, radius 8.5,
    // height 12 and ground 16, the top is at row 4 and the base covers columns 2 to 18.
    const double dx = (x - centre) / radius, dy = (ground - y) / height;
    const double reach = dx * dx + dy * dy;
    if (reach > 1.0) return;
    // The rim is tested first, so the outline keeps the last code on the lit side too.
    const int shade = reach > 0.8 ? 4 : dx < -0.3 ? 0 : dx < 0.2 ? 1 : dx < 0.6 ? 2 : 3;
    tile.At(x, y) = HillCodes[shade];
  });
}

TerrainTile Hills(unsigned seed) {
  TerrainTile tile = Grass(seed + 200);
  if (seed % 2 == 0) {
    PaintHill(tile, 10.0, 8.5, 12.0, 16);
  } else {
    PaintHill(tile, 6.0, 5.5, 8.0, 15);
    // Painted second, so it covers the first hill where they overlap.
    PaintHill(tile, 14.0, 6.5, 11.0, 17);
  }
  return tile;
}

TerrainTile Mountain(unsigned seed) {
  TerrainTile tile = Grass(seed + 300);
  const int peak = 2 + static_cast<int>(seed % 3);
  const int centre = 8 + static_cast<int>(seed % 4);
  ForEachPixel([&](int x, int y) {
    // Rows below the slope line, negative above it. The integer division comes last: with peak 2,
    // one column off centre starts at row 3, two columns off at row 5.
    const int rise = y - peak - std::abs(x - centre) * 3 / 2;
    if (rise < 0 || y > 16) return;
    if (rise < 3 && y < peak + 4) {
      tile.At(x, y) = SnowCode;
    } else {
      tile.At(x, y) = x < centre ? RockCodes[1] : x == centre ? RockCodes[2] : RockCodes[3];
    }
    // Has to come after the snow and rock, because it replaces them on the topmost pixel of each
    // column.
    if (rise == 0) tile.At(x, y) = RockCodes[4];
  });
  return tile;
}

TerrainTile Forest(unsigned seed) {
  TerrainTile tile = Grass(seed + 400);
  TSpeckle speckle(seed + 500);
  for (int tree = 0; tree < 5; ++tree) {
    // The margins keep the crown, two pixels each way, and the trunk three rows below its centre
    // inside the tile.
    const int cx = 2 + static_cast<int>(speckle.Next(kTileWidth - 4));
    const int cy = 3 + static_cast<int>(speckle.Next(kTileHeight - 7));
    tile.At(cx, cy + 3) = TrunkCode;
    // The distance test drops just the four corners of the 5 by 5 square (4 + 4 = 8), and dx + dy
    // shades the crown from upper left to lower right.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (dx * dx + dy * dy <= 5) tile.At(cx + dx, cy + dy) = LeafCodes[dx + dy < 0 ? 0 : dx + dy < 2 ? 1 : 2];
  }
  return tile;
}

// Grass meeting water along one edge, with a strip of sand between them.
TerrainTile Shore(unsigned side) {
  TerrainTile tile = Grass(side + 600);
  const TerrainTile sea = Water(side + 700);
  ForEachPixel([&](int x, int y) {
    const int w = kTileWidth - 1, h = kTileHeight - 1;
    const int distances[] = {y, w - x, h - y, x};  // from the top, right, bottom, left edge
    // The wave runs along the chosen edge: over x for top and bottom, over y for the sides. It
    // moves the water's limit between 3.8 and 6.2 pixels from the edge.
    const double wobble = 1.2 * std::sin((side % 2 == 0 ? x : y) * 0.7);
    const double depth = distances[side % 4] + wobble;
    if (depth < 5.0) {
      tile.At(x, y) = sea.At(x, y);
    } else if (depth < 7.0) {
      tile.At(x, y) = SandCodes[(x + y) % 2];
    }
  });
  return tile;
}

TerrainTile Desert(unsigned seed) {
  TerrainTile tile;
  TSpeckle speckle(seed + 800);
  ForEachPixel([&](int x, int y) {
    // y * 3 is a multiple of 3 and the truncated sine term stays within -2 to 2, so the sum
    // divides by 9 only where that term is 0 and y is a multiple of 3. The ridges are therefore
    // broken lines on every third row.
    const bool ridge = (y * 3 + static_cast<int>(2.0 * std::sin(x * 0.6 + seed))) % 9 == 0;
    tile.At(x, y) = ridge ? SandCodes[3] : speckle.Next(6) == 0 ? SandCodes[2] : SandCodes[speckle.Next(2)];
  });
  return tile;
}

TerrainTile River(unsigned seed) {
  TerrainTile tile = Grass(seed + 900);
  const bool across = seed % 2 == 1;
  ForEachPixel([&](int x, int y) {
    const int along = across ? x : y, aside = across ? y : x;
    // The middle of the river swings up to 3 pixels around the centre of the tile, and the seed
    // shifts the phase.
    const double middle = (across ? kTileHeight : kTileWidth) / 2.0 + 3.0 * std::sin(along * 0.35 + seed);
    const double off = std::abs(aside - middle);
    if (off < 2.5) {
      tile.At(x, y) = off < 1.0 ? WaterCodes[2] : WaterCodes[3];
    } else if (off < 3.5) {
      tile.At(x, y) = SandCodes[1];
    }
  });
  return tile;
}

}  // namespace

void MakeSampleTerrain(const std::string& folder) {
  std::vector<TerrainTile> tiles;
  const std::function<TerrainTile(unsigned)> kinds[] = {Grass, Water, Hills, Mountain, Forest, Shore, Desert, River};
  // Paired with kinds by index, so both lists must change together; the counts add up to 36. The
  // variant number is the painter's argument, so Shore gets 0 to 3 and paints each edge once.
  const unsigned variants[] = {6, 6, 4, 4, 4, 4, 4, 4};
  for (std::size_t kind = 0; kind < std::size(kinds); ++kind)
    for (unsigned variant = 0; variant < variants[kind]; ++variant) tiles.push_back(kinds[kind](variant));
  testkit::WriteBytes(folder + "/TERRAIN.LBX", testkit::MakeLbx({testkit::MakeTerrainEntry(tiles)}));
}
