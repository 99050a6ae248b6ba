// Writes the benchmark corpus: a game-sized set of archives made with the writer
// library, the same bytes on every run, plus the loose files the benchmark compares
// against (the songs as XMI files, the sounds as VOC files) and a few special archives.
//
//   FOLDER/game/      89 archives: pictures, one terrain tile set, record tables,
//                     one sound archive, one music archive
//   FOLDER/songs/     every converted song of MUSIC.LBX as SONG_nnn.xmi
//   FOLDER/sounds/    every sound of SOUNDFX.LBX as SFX_nnn.voc
//   FOLDER/notes/     NOTES_010000.xmi, NOTES_040000.xmi, NOTES_160000.xmi: many long
//                     overlapping notes
//   FOLDER/huge/      HUGE.LBX, one entry of 1.5 GiB;  FOLDER/small/SMALL.LBX, one of 1 MiB
//   FOLDER/giant/     GIANT.LBX, one picture of 6000 x 6000 pixels
//   FOLDER/manifest.txt  counts of what was written, as "name value" lines
//
// make_corpus --songs FOLDER writes FOLDER/game/MUSIC.LBX and FOLDER/songs/ alone, the
// same bytes as in the whole corpus, in a moment: the song tests take every song of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TerrainWriter.h"
#include "VocWriter.h"
#include "XmiWriter.h"
#if __has_include("BusySong.h")
#include "BusySong.h"
#endif

namespace fs = std::filesystem;
using namespace testkit;

namespace {

// A small fixed pseudo-random sequence (splitmix64), so every run writes the same bytes.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
  int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<unsigned>(high - low + 1))); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};

// A hash of a grid cell, for textures that stay the same from frame to frame.
unsigned CellHash(unsigned seed, int x, int y) {
  std::uint32_t h = seed * 0x27D4EB2Du ^ static_cast<std::uint32_t>(x) * 0x165667B1u ^
                    static_cast<std::uint32_t>(y) * 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  return h;
}

// A picture being painted: colour codes by column (kNotDrawn where nothing is drawn).
struct Canvas {
  int width, height;
  std::vector<CodeColumn> columns;

  Canvas(int w, int h) : width(w), height(h), columns(w, CodeColumn(h, kNotDrawn)) {}
  void Set(int x, int y, int code) {
    if (x >= 0 && y >= 0 && x < width && y < height) columns[x][y] = code;
  }
  int At(int x, int y) const { return columns[x][y]; }
  void FillEllipse(double cx, double cy, double rx, double ry, int code, int shade = -1) {
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; ++x)
      for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Set(x, y, shade >= 0 && dx + dy > 0.4 ? shade : code);
      }
  }
  void FillRect(int left, int top, int right, int bottom, int code) {
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y) Set(x, y, code);
  }
  void Line(int x0, int y0, int x1, int y1, int code) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i)
      Set(x0 + (steps ? (x1 - x0) * i / steps : 0), y0 + (steps ? (y1 - y0) * i / steps : 0), code);
  }
};

FrameImage WholeFrame(const Canvas& canvas, unsigned resetFlag, ColumnMode mode) {
  FrameImage frame;
  frame.resetFlag = resetFlag;
  frame.columns = canvas.columns;
  frame.mode = mode;
  return frame;
}

// The pixels that changed from one picture state to the next, drawn over the one before.
FrameImage DeltaFrame(const Canvas& before, const Canvas& after, ColumnMode mode) {
  FrameImage frame;
  frame.resetFlag = 0;
  frame.mode = mode;
  frame.columns.resize(after.width);
  for (int x = 0; x < after.width; ++x) {
    CodeColumn& column = frame.columns[x];
    column.assign(after.height, kNotDrawn);
    for (int y = 0; y < after.height; ++y)
      if (after.At(x, y) != before.At(x, y)) column[y] = after.At(x, y);
  }
  return frame;
}

// Colour codes of the built-in palette by ground kind; runs-mode columns keep all codes below 224.
const int SkyCodes[] = {168, 169, 170, 171, 172, 173};
const int GroundCodes[] = {73, 74, 75, 76, 56, 57, 58, 50};
const int HillCodes[] = {49, 50, 51, 52, 53};

// A full-screen landscape: bands of sky, a ridge of hills, textured ground.
Canvas Landscape(unsigned seed, int width = 320, int height = 200) {
  Canvas canvas(width, height);
  Random random(seed);
  const int horizon = height * 2 / 5 + random.Between(-10, 10);
  const double phase = random.Unit() * 6.0, wave = 0.02 + random.Unit() * 0.04;
  const int groundBase = static_cast<int>(random.Below(4));
  for (int x = 0; x < width; ++x) {
    const int ridge = horizon - static_cast<int>(18 + 14 * std::sin(x * wave + phase) + 6 * std::sin(x * 0.11));
    for (int y = 0; y < height; ++y) {
      int code;
      if (y < ridge) {
        code = SkyCodes[std::min(5, y * 6 / std::max(1, ridge))];
      } else if (y < horizon) {
        code = HillCodes[(x / 7 + (y - ridge) / 6) % 5];
      } else {
        const unsigned cell = CellHash(seed, x / 3, (y - horizon) / 7);
        code = GroundCodes[groundBase + cell % 4];
        if (cell % 97 == 0) code = 187;  // a stone now and then
      }
      canvas.Set(x, y, code);
    }
  }
  return canvas;
}

// A figure of w x h pixels in pose `pose`: body, head, legs and a weapon, on a clear ground.
Canvas Figure(int w, int h, unsigned pose, const int (&codes)[5], unsigned seed) {
  Canvas canvas(w, h);
  const double sway = std::sin(pose * 0.8) * w * 0.06;
  const double cx = w / 2.0 + sway;
  const int stride = static_cast<int>(std::sin(pose * 1.6) * w * 0.12);
  canvas.Line(static_cast<int>(cx) - 2, h * 6 / 10, static_cast<int>(cx) - 2 - stride, h - 1, codes[3]);
  canvas.Line(static_cast<int>(cx) + 2, h * 6 / 10, static_cast<int>(cx) + 2 + stride, h - 1, codes[3]);
  canvas.FillEllipse(cx, h * 0.5, w * 0.28, h * 0.22, codes[0], codes[1]);
  canvas.FillEllipse(cx, h * 0.2, std::max(1.5, w * 0.12), std::max(1.5, h * 0.12), codes[2]);
  const int hand = static_cast<int>(cx + w * 0.25);
  canvas.Line(hand, h / 2, hand + static_cast<int>(w * 0.2 * std::cos(pose * 0.7)),
              h / 2 - static_cast<int>(h * 0.4 * std::sin(0.5 + pose * 0.3)), codes[4]);
  // A few specks of detail so no two figures code alike.
  Random random(seed * 31 + pose);
  for (int speck = 0; speck < w * h / 40; ++speck) {
    const int x = static_cast<int>(random.Below(w)), y = static_cast<int>(random.Below(h));
    if (canvas.At(x, y) != kNotDrawn) canvas.Set(x, y, codes[random.Below(5)]);
  }
  return canvas;
}

struct PictureStats {
  unsigned pictures = 0, frames = 0;
  std::uint64_t bitmapBytes = 0;  // of 24-bit BMP files, one per frame

  void Add(unsigned w, unsigned h, unsigned frameCount) {
    pictures += 1;
    frames += frameCount;
    bitmapBytes += std::uint64_t{frameCount} * (54 + std::uint64_t{(w * 3 + 3) / 4 * 4} * h);
  }
};

// Animated full screens: a landscape, then frames in which a figure walks across it,
// each frame coding only the pixels that changed.
Bytes SceneEntry(unsigned seed, PictureStats& stats) {
  Random random(seed);
  const int frames = random.Between(8, 12);
  const Canvas ground = Landscape(seed);
  const int codes[5] = {160 + static_cast<int>(random.Below(40)), 30, 140, 10, 200};
  std::vector<FrameImage> images;
  Canvas before = ground;
  images.push_back(WholeFrame(ground, 1, ColumnMode::Runs));
  const int fw = random.Between(30, 48), fh = random.Between(28, 44);
  for (int f = 1; f < frames; ++f) {
    Canvas after = ground;
    const Canvas figure = Figure(fw, fh, f, codes, seed);
    const int left = 20 + f * (280 - fw) / frames, top = 120 + static_cast<int>(random.Below(20));
    for (int x = 0; x < fw; ++x)
      for (int y = 0; y < fh; ++y)
        if (figure.At(x, y) != kNotDrawn) after.Set(left + x, top + y, figure.At(x, y));
    images.push_back(DeltaFrame(before, after, ColumnMode::Runs));
    before = std::move(after);
  }
  stats.Add(320, 200, frames);
  return MakePicture(320, 200, std::nullopt, images);
}

Bytes BackdropEntry(unsigned seed, PictureStats& stats) {
  stats.Add(320, 200, 1);
  return MakePicture(320, 200, std::nullopt, {WholeFrame(Landscape(seed), 0, ColumnMode::Runs)});
}

// Unit sprites: a small figure in several poses, each frame drawn afresh, some with a palette of
// their own (eight colours from code 200 on).
Bytes UnitEntry(unsigned seed, PictureStats& stats) {
  Random random(seed);
  const int w = random.Between(20, 40), h = random.Between(18, 36);
  const int frames = random.Between(3, 7);
  std::optional<PicturePalette> palette;
  int codes[5] = {static_cast<int>(random.Below(200)), static_cast<int>(random.Below(200)), 140,
                  static_cast<int>(random.Below(16)), 15};
  if (random.Below(3) == 0) {
    PicturePalette own{200, {}};
    for (int c = 0; c < 8; ++c)
      own.colors.push_back({static_cast<std::uint8_t>(random.Below(64)), static_cast<std::uint8_t>(random.Below(64)),
                            static_cast<std::uint8_t>(random.Below(64))});
    palette = own;
    codes[0] = 200 + static_cast<int>(random.Below(4));
    codes[1] = 204 + static_cast<int>(random.Below(4));
  }
  const ColumnMode mode = random.Below(2) ? ColumnMode::Runs : ColumnMode::Plain;
  std::vector<FrameImage> images;
  for (int f = 0; f < frames; ++f) images.push_back(WholeFrame(Figure(w, h, f, codes, seed), 1, mode));
  stats.Add(w, h, frames);
  return MakePicture(w, h, palette, images);
}

// Portraits and buildings: mid-sized pictures drawn edge to edge, with shading noise.
Bytes PortraitEntry(unsigned seed, PictureStats& stats) {
  Random random(seed);
  const int w = random.Between(60, 150), h = random.Between(50, 120);
  const int frames = random.Between(1, 3);
  Canvas canvas(w, h);
  const int backdrop = 100 + static_cast<int>(random.Below(60));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) canvas.Set(x, y, backdrop + y * 4 / h);
  std::vector<FrameImage> images;
  for (int f = 0; f < frames; ++f) {
    const int skin = 40 + static_cast<int>(random.Below(20));
    canvas.FillEllipse(w / 2.0, h * 0.45, w * 0.3, h * 0.38, skin, skin + 1);
    canvas.FillRect(w / 5, h * 4 / 5, w * 4 / 5, h, 20 + static_cast<int>(random.Below(30)));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (CellHash(seed + f, x, y / 2) % 5 == 0) canvas.Set(x, y, std::min(223, canvas.At(x, y) + 2));
    canvas.FillEllipse(w * 0.4, h * 0.4, 2.5, 1.5 + f % 2, 0);
    canvas.FillEllipse(w * 0.6, h * 0.4, 2.5, 1.5 + f % 2, 0);
    images.push_back(WholeFrame(canvas, 0, ColumnMode::Runs));
  }
  stats.Add(w, h, frames);
  return MakePicture(w, h, std::nullopt, images);
}

// Icons and buttons: small, a frame or two.
Bytes IconEntry(unsigned seed, PictureStats& stats) {
  Random random(seed);
  const int size = random.Between(8, 24);
  const int frames = random.Between(1, 3);
  std::vector<FrameImage> images;
  for (int f = 0; f < frames; ++f) {
    Canvas canvas(size, size);
    canvas.FillRect(1, 1, size - 1, size - 1, 180 + f);
    canvas.FillEllipse(size / 2.0, size / 2.0, size / 3.0, size / 3.0, static_cast<int>(random.Below(200)));
    images.push_back(WholeFrame(canvas, 1, ColumnMode::Plain));
  }
  stats.Add(size, size, frames);
  return MakePicture(size, size, std::nullopt, images);
}

// Record table: u16 record count, u16 record size, records of a name and numbers.
Bytes TableEntry(unsigned seed) {
  Random random(seed);
  const unsigned size = static_cast<unsigned>(random.Between(12, 120));
  const unsigned count = static_cast<unsigned>(random.Between(20, 400));
  const char* const syllables[] = {"ka", "ro", "mi", "del", "tur", "an", "sel", "ve", "ith", "gor"};
  Bytes out;
  PutU16LE(out, count);
  PutU16LE(out, size);
  for (unsigned r = 0; r < count; ++r) {
    std::string name;
    for (int s = random.Between(2, 4); s > 0; --s) name += syllables[random.Below(10)];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    Bytes record = FromText(name);
    record.resize(std::min<std::size_t>(record.size() + 1, size), 0);
    while (record.size() < size) record.push_back(static_cast<std::uint8_t>(random.Below(4) ? random.Below(40) : random.Below(256)));
    PutBytes(out, record);
  }
  return out;
}

// A sound: a tone gliding in pitch under a fading noise burst, as 8-bit mono VOC blocks at
// 11 kHz, sometimes with a text block or a second block, now and then in the newer block form.
Bytes SoundVoc(unsigned seed) {
  Random random(seed);
  constexpr unsigned TimeConstant = 165;  // 1000000 / (256 - 165): about 11 kHz
  const std::size_t length = static_cast<std::size_t>(random.Between(4000, 66000));
  const double pitch = 0.01 + random.Unit() * 0.05, glide = (random.Unit() - 0.5) * 0.03 / static_cast<double>(length);
  Bytes samples(length);
  double angle = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(length);
    angle += pitch + glide * static_cast<double>(i);
    const double noise = (random.Unit() - 0.5) * 60.0 * fade * fade;
    samples[i] = static_cast<std::uint8_t>(std::clamp(128.0 + 70.0 * fade * std::sin(angle) + noise, 0.0, 255.0));
  }
  std::vector<Bytes> blocks;
  const unsigned form = random.Below(10);
  if (form == 0) blocks.push_back(VocTextBlock("sound " + std::to_string(seed)));
  if (form == 1) {
    blocks.push_back(VocFormatSoundBlock({11025, 8, 1, 0}, samples));
  } else if (form == 2) {
    const std::size_t half = length / 2;
    blocks.push_back(VocSoundBlock(TimeConstant, Bytes(samples.begin(), samples.begin() + half)));
    blocks.push_back(VocSoundBlock(TimeConstant, Bytes(samples.begin() + half, samples.end())));
  } else {
    blocks.push_back(VocSoundBlock(TimeConstant, samples));
  }
  blocks.push_back(VocTerminator());
  return MakeVoc(blocks);
}

// Files velmark makes of a sound: one per sound or text block.
unsigned SoundOutputs(const Bytes& voc) {
  unsigned outputs = 0;
  std::size_t at = kVocHeaderSize;
  while (at < voc.size() && voc[at] != 0) {
    if (voc[at] == 1 || voc[at] == 5 || voc[at] == 9) ++outputs;
    at += 4 + (voc[at + 1] | voc[at + 2] << 8 | voc[at + 3] << 16);
  }
  return outputs;
}

// A song: a tune, a bass line and chords on three to five channels, with programs, a tempo
// and a few controller sweeps.
Bytes SongXmi(unsigned seed) {
  Random random(seed);
  struct Timed {
    std::uint32_t at;
    XmiEvent event;
  };
  std::vector<Timed> timed;
  XmiSong song;
  const unsigned channels = static_cast<unsigned>(random.Between(3, 5));
  for (unsigned c = 0; c < channels; ++c) {
    const unsigned program = random.Below(128);
    song.timbres.push_back({static_cast<std::uint8_t>(program), 0});
    timed.push_back({0, ProgramChange(c, program)});
    timed.push_back({0, Controller(c, 7, 90 + random.Below(30))});
  }
  timed.push_back({0, Tempo(400000 + random.Below(400000))});
  const std::uint32_t beat = 60;
  const unsigned bars = static_cast<unsigned>(random.Between(16, 64));
  const unsigned scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
  const unsigned root = 48 + random.Below(12);
  for (unsigned bar = 0; bar < bars; ++bar) {
    const std::uint32_t start = bar * 4 * beat;
    // Tune: eighth and quarter notes.
    for (std::uint32_t t = 0; t < 4 * beat;) {
      const std::uint32_t length = random.Below(3) ? beat / 2 : beat;
      timed.push_back({start + t, NoteOn(0, root + 12 + scale[random.Below(8)], 90 + random.Below(30), length)});
      t += length;
    }
    // Bass: one note a beat.
    for (std::uint32_t b = 0; b < 4; ++b)
      timed.push_back({start + b * beat, NoteOn(1, root - 12 + scale[(bar + b * 4) % 8], 100, beat - 5)});
    // Chords held over the bar.
    for (unsigned c = 2; c < channels; ++c)
      for (unsigned step : {0u, 2u, 4u}) timed.push_back({start, NoteOn(c, root + scale[(bar + step) % 8], 70, 4 * beat)});
    if (bar % 8 == 7) timed.push_back({start, Controller(0, 10, random.Below(128))});
  }
  std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
  std::uint32_t now = 0;
  for (Timed& item : timed) {
    item.event.wait = item.at - now;
    now = item.at;
    song.events.push_back(std::move(item.event));
  }
  song.events.push_back(EndOfTrack(4 * beat));
  return MakeXmi(song);
}

// A song of `notes` long notes, one a tick after the other, all still sounding when the
// last one starts: the converter's note-off queue under load. The writer library's busy
// song serves where it has one, so the benchmark and the converter's own tests load it alike.
#if __has_include("BusySong.h")
Bytes ManyNotesXmi(unsigned notes) { return MakeXmi(BusySong(notes)); }
#else
Bytes ManyNotesXmi(unsigned notes) {
  Random random(notes);
  XmiSong song;
  song.timbres.push_back({0, 0});
  song.events.push_back(ProgramChange(0, 0));
  song.events.push_back(Tempo(500000));
  for (unsigned n = 0; n < notes; ++n)
    song.events.push_back(NoteOn(n % 16, 24 + n % 80, 80, notes + 16384 + random.Below(1000), n == 0 ? 0 : 1));
  song.events.push_back(EndOfTrack(notes + 17384));
  return MakeXmi(song);
}
#endif

TerrainTile TextureTile(unsigned seed) {
  Random random(seed);
  TerrainTile tile;
  const int base = static_cast<int>(random.Below(200));
  for (unsigned y = 0; y < kTileHeight; ++y)
    for (unsigned x = 0; x < kTileWidth; ++x)
      tile.At(x, y) = static_cast<std::uint8_t>(base + (CellHash(seed, x / 2, y / 2) % 6));
  return tile;
}

struct Totals {
  std::map<std::string, std::uint64_t> counts;
  void Add(const std::string& name, std::uint64_t value) { counts[name] += value; }
};

void WriteArchive(const fs::path& folder, const std::string& name, const std::vector<Bytes>& entries, Totals& totals) {
  const Bytes archive = MakeLbx(entries);
  WriteBytes((folder / name).string(), archive);
  totals.Add("archives", 1);
  totals.Add("archive_bytes", archive.size());
}

// An archive of one entry of `size` bytes of a fixed pseudo-random pattern, written in pieces.
void WriteBigArchive(const fs::path& path, std::uint64_t size) {
  LbxLayout layout;
  layout.count = 1;
  layout.offsets = {16, static_cast<std::uint32_t>(16 + size)};
  const Bytes header = MakeLbx(layout);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  std::vector<char> block(std::size_t{4} << 20);
  Random random(size);
  for (std::size_t i = 0; i < block.size(); i += 8) {
    const std::uint64_t value = random.Next();
    for (int b = 0; b < 8; ++b) block[i + b] = static_cast<char>(value >> (8 * b));
  }
  for (std::uint64_t left = size; left > 0;) {
    const std::uint64_t piece = std::min<std::uint64_t>(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(piece));
    left -= piece;
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One picture of 6000 x 6000 pixels: every column a short run of pixels, so the
// entry stays small while the bitmap is large.
Bytes GiantPicture() {
  constexpr int Side = 6000;
  FrameImage frame;
  frame.mode = ColumnMode::Runs;
  for (int x = 0; x < Side; ++x) {
    CodeColumn column((x % 200) + 32, kNotDrawn);
    std::fill(column.begin() + x % 200, column.end(), 40 + x % 100);
    frame.columns.push_back(std::move(column));
  }
  return MakePicture(Side, Side, std::nullopt, {frame});
}

std::string Numbered(const std::string& prefix, unsigned n, int digits) {
  std::string number = std::to_string(n);
  while (static_cast<int>(number.size()) < digits) number.insert(number.begin(), '0');
  return prefix + number;
}

// Pictures of one kind spread over archives of `perArchive` entries each.
template <typename Maker>
void WritePictureArchives(const fs::path& folder, const std::string& prefix, unsigned archives, unsigned perArchive,
                          unsigned seedBase, Maker make, PictureStats& stats, Totals& totals) {
  for (unsigned a = 0; a < archives; ++a) {
    std::vector<Bytes> entries;
    for (unsigned e = 0; e < perArchive; ++e) entries.push_back(make(seedBase + a * 1000 + e, stats));
    WriteArchive(folder, Numbered(prefix, a + 1, 2) + ".LBX", entries, totals);
  }
}

// Entries 62 and 78 of MUSIC.LBX are kept as XMI, so 122 entries give 120 converted songs.
void WriteSongs(const fs::path& game, const fs::path& songs, Totals& totals) {
  std::vector<Bytes> musicEntries;
  for (unsigned m = 0; m < 122; ++m) {
    const Bytes xmi = SongXmi(900000 + m);
    if (m != 62 && m != 78) {
      WriteBytes((songs / (Numbered("SONG_", m, 3) + ".xmi")).string(), xmi);
      totals.Add("songs", 1);
    }
    musicEntries.push_back(WithEntryHeader(xmi));
  }
  WriteArchive(game, "MUSIC.LBX", musicEntries, totals);
}

void WriteCorpus(const fs::path& root) {
  const fs::path game = root / "game", songs = root / "songs", sounds = root / "sounds";
  for (const char* sub : {"game", "songs", "sounds", "notes", "huge", "small", "giant"}) fs::create_directories(root / sub);
  Totals totals;
  PictureStats pictures;

  WritePictureArchives(game, "SCENE", 10, 10, 100000, SceneEntry, pictures, totals);
  WritePictureArchives(game, "BACKDR", 6, 25, 200000, BackdropEntry, pictures, totals);
  WritePictureArchives(game, "UNITS", 50, 38, 300000, UnitEntry, pictures, totals);
  WritePictureArchives(game, "PORTRT", 10, 40, 400000, PortraitEntry, pictures, totals);
  WritePictureArchives(game, "ICONS", 6, 75, 500000, IconEntry, pictures, totals);
  totals.Add("pictures", pictures.pictures);
  totals.Add("frames", pictures.frames);
  totals.Add("frame_bmp_bytes", pictures.bitmapBytes);

  constexpr unsigned Tiles = 1760;
  std::vector<TerrainTile> tiles;
  for (unsigned t = 0; t < Tiles; ++t) tiles.push_back(TextureTile(600000 + t));
  WriteArchive(game, "TERRAIN.LBX", {MakeTerrainEntry(tiles)}, totals);
  totals.Add("tiles", Tiles);

  for (unsigned a = 0; a < 4; ++a) {
    std::vector<Bytes> entries;
    for (unsigned t = 0; t < 9; ++t) entries.push_back(TableEntry(700000 + a * 100 + t));
    WriteArchive(game, Numbered("TABLES", a + 1, 1) + ".LBX", entries, totals);
    totals.Add("tables", entries.size());
  }

  std::vector<Bytes> soundEntries;
  for (unsigned s = 0; s < 300; ++s) {
    const Bytes voc = SoundVoc(800000 + s);
    WriteBytes((sounds / (Numbered("SFX_", s, 3) + ".voc")).string(), voc);
    totals.Add("sound_outputs", SoundOutputs(voc));
    soundEntries.push_back(WithEntryHeader(voc));
  }
  WriteArchive(game, "SOUNDFX.LBX", soundEntries, totals);
  totals.Add("sounds", soundEntries.size());

  WriteSongs(game, songs, totals);

  for (unsigned notes : {10000u, 40000u, 160000u})
    WriteBytes((root / "notes" / (Numbered("NOTES_", notes, 6) + ".xmi")).string(), ManyNotesXmi(notes));

  WriteBigArchive(root / "small" / "SMALL.LBX", std::uint64_t{1} << 20);
  WriteBigArchive(root / "huge" / "HUGE.LBX", std::uint64_t{3} << 29);
  WriteBytes((root / "giant" / "GIANT.LBX").string(), MakeLbx({GiantPicture()}));

  std::ofstream manifest(root / "manifest.txt");
  for (const auto& [name, value] : totals.counts) manifest << name << ' ' << value << '\n';
  if (!manifest) throw std::runtime_error("cannot write the manifest");
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool songsOnly = argc == 3 && std::string(argv[1]) == "--songs";
  if (argc != 2 && !songsOnly) {
    std::fprintf(stderr, "usage: make_corpus [--songs] FOLDER\n");
    return 2;
  }
  try {
    if (songsOnly) {
      const fs::path root = argv[2];
      fs::create_directories(root / "game");
      fs::create_directories(root / "songs");
      Totals totals;
      WriteSongs(root / "game", root / "songs", totals);
    } else {
      WriteCorpus(argv[1]);
    }
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_corpus: %s\n", failure.what());
    return 1;
  }
}
