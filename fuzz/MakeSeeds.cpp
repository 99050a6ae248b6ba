// Writes the seed corpus of the fuzz entry points from the writer library:
// small well-formed inputs of every kind, and a few bent ones.
//   make_fuzz_seeds <corpus folder>
#include <filesystem>
#include <string>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TerrainWriter.h"
#include "VocWriter.h"
#include "XmiWriter.h"

namespace {

using testkit::Bytes;

void Seed(const std::filesystem::path& corpus, const std::string& fuzzer, const std::string& name, const Bytes& data) {
  std::filesystem::create_directories(corpus / fuzzer);
  testkit::WriteBytes((corpus / fuzzer / name).string(), data);
}

Bytes SmallPicture(bool withPalette, testkit::ColumnMode mode) {
  std::optional<testkit::PicturePalette> palette;
  if (withPalette) palette = testkit::PicturePalette{16, {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {40, 40, 45}}};
  const std::vector<std::vector<int>> rows = {{1, 2, 3, 4}, {16, 17, 18, 19}, {200, 200, 200, testkit::kNotDrawn}};
  testkit::FrameImage first{0, testkit::ColumnsFromRows(rows), mode, {}, false};
  testkit::FrameImage second{1, testkit::ColumnsFromRows({{5, testkit::kNotDrawn, 7, 8}}), mode, {}, false};
  return testkit::MakePicture(4, 3, palette, {first, second});
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path corpus = argv[1];

  const Bytes picture = SmallPicture(true, testkit::ColumnMode::Plain);
  const Bytes runs = SmallPicture(false, testkit::ColumnMode::Runs);
  Bytes table = {3, 0, 5, 0};
  for (int i = 0; i < 15; ++i) table.push_back(static_cast<std::uint8_t>("abc\0defgh\0ijklm"[i]));
  const Bytes voc = testkit::MakeVoc({testkit::VocSoundBlock(156, Bytes(12, 0x80)), testkit::VocTextBlock("hello"),
                                      testkit::VocFormatSoundBlock({11025, 8, 1, 0}, Bytes(6, 0x40)),
                                      testkit::VocTerminator()});
  const Bytes terrain = testkit::MakeTerrainEntry({testkit::SolidTile(1), testkit::SolidTile(200)});

  Seed(corpus, "lbx_directory", "three_entries", testkit::MakeLbx({picture, table, voc}));
  Seed(corpus, "lbx_directory", "empty", testkit::MakeLbx(std::vector<Bytes>{}));
  Seed(corpus, "picture", "palette_plain", picture);
  Seed(corpus, "picture", "runs", runs);
  Seed(corpus, "record_table", "three_records", table);
  Seed(corpus, "voc", "three_blocks", voc);
  Seed(corpus, "terrain", "two_tiles", terrain);
  // Kind detection: two selector bytes, then the entry.
  auto detect = [&](const std::string& name, std::uint8_t index, std::uint8_t terrainName, const Bytes& entry) {
    Bytes input = {index, terrainName};
    input.insert(input.end(), entry.begin(), entry.end());
    Seed(corpus, "kind_detection", name, input);
  };
  detect("picture", 1, 0, picture);
  detect("table", 1, 0, table);
  detect("sound", 1, 0, testkit::WithEntryHeader(voc));
  detect("terrain", 0, 1, terrain);
  // The viewer: a byte for the name the archive is opened under (odd: TERRAIN.LBX), then the archive.
  const Bytes song = testkit::WithEntryHeader(
      testkit::MakeXmi(testkit::MelodySong(0, 0, 500000, {{60, 30, 100}, {64, 20, 90}, {testkit::kRest, 10, 0}})));
  auto viewer = [&](const std::string& name, std::uint8_t terrainName, const std::vector<Bytes>& entries) {
    Bytes input = {terrainName};
    const Bytes archive = testkit::MakeLbx(entries);
    input.insert(input.end(), archive.begin(), archive.end());
    Seed(corpus, "viewer", name, input);
  };
  viewer("every_kind", 0, {picture, runs, table, testkit::WithEntryHeader(voc), song, Bytes{}, Bytes{1, 2, 3}});
  viewer("terrain", 1, {terrain, picture});
  // The GIF writer's animations (fuzz/GifWriterFuzz.cpp): width - 1, height - 1,
  // indices used - 1, transparent, background, frames - 1, then each frame's
  // operation with its fill and patches (left, top, width, height, fill).
  Seed(corpus, "gif_writer", "one_pixel", Bytes{0, 0, 0, 0, 0, 0});
  Seed(corpus, "gif_writer", "patches_over_transparency",
       Bytes{15, 11, 7, 67, 1, 4,      // 16 x 12, indices 0-7, 3 transparent, five frames
             2, 2, 0x12, 0x34,         // noise
             1, 3, 2, 5, 4, 0, 5,      // a patch of index 5
             0,                        // the same again
             7, 0, 0, 8, 6, 3,         // the first frame, a patch of transparency
             2, 0, 6});                // all index 6, followed by the first again
  Seed(corpus, "gif_writer", "noise_64_opaque",
       Bytes{63, 63, 255, 0, 0, 2,                           // 64 x 64, no transparent index, three frames
             2, 2, 0xAB, 0xCD,                               // noise of all 256 indices
             5, 10, 10, 20, 20, 0, 200, 0, 60, 63, 3, 2, 1, 2,  // two patches
             2, 2, 9, 9});                                   // new noise
  Bytes transparent255 = {7, 7, 255, 200, 0, 1, 2, 1};  // 8 x 8, 255 transparent, two frames
  for (unsigned i = 0; i < 64; ++i) transparent255.push_back(static_cast<std::uint8_t>(i * 37 + 5));
  for (const unsigned byte : {1, 2, 2, 3, 3, 3}) transparent255.push_back(static_cast<std::uint8_t>(byte));
  Seed(corpus, "gif_writer", "transparent_index_255", transparent255);
  return 0;
}
