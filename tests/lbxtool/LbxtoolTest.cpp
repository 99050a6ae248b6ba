// The lbxtool program as scripts and people run it: listings read back as JSON,
// extraction compared with velmark's own files, PNG frames read by Pillow,
// threads, damaged entries, usage errors, and nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "LbxWriter.h"
#include "PictureWriter.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;
using testkit::Bytes;
using testkit::FromText;
using testkit::kNotDrawn;
using testkit::MakeLbx;
namespace fs = std::filesystem;

// Runs lbxtool as a separate process in temporary folders and judges it by its exit code, its two
// output streams and the files it leaves. The input is either the sample archives or small
// archives built in the test, some of them damaged on purpose. Extraction is held against what
// velmark writes for copies of the same archives, while Pillow and mido read the PNG and MIDI
// files independently. Helpers turn a folder into a map from file name to bytes, so a test first
// compares the names and then the contents. Manifests are dropped before any comparison with
// velmark, which writes none.
const std::vector<std::string> SampleArchives = {"MUSIC.LBX", "PICTURES.LBX", "SOUND.LBX", "TABLES.LBX",
                                                 "TERRAIN.LBX"};

// Relative archive names in args are looked up from workDir. Tests that pass full paths use an
// empty workDir instead, so that stray output there can be noticed.
RunResult RunLbxtool(const std::vector<std::string>& args, const std::string& workDir,
                     const std::vector<std::string>& extraEnv = {}) {
  return Run(LBXTOOL_EXE, args, workDir, extraEnv);
}

// The sample set, written by the project's own sample program.
void MakeSamples(const std::string& folder) {
  const RunResult made = Run(SAMPLES_EXE, {folder}, folder);
  // ASSERT_EQ leaves only this helper, not the test that called it. After a failure here the test
  // goes on with whatever the folder holds and fails again at its own checks.
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// The paths come in the order of SampleArchives. They are only put together here, so MakeSamples
// has to have filled the folder before they are used.
std::vector<std::string> SamplePaths(const TempDir& samples) {
  std::vector<std::string> paths;
  for (const std::string& name : SampleArchives) paths.push_back(samples / name);
  return paths;
}

// Every file under a folder with its bytes, by path relative to the folder.
std::map<std::string, Bytes> FolderContents(const std::string& folder) {
  std::map<std::string, Bytes> contents;
  // Only regular files are collected, at any depth. An empty subfolder therefore leaves no trace
  // in the map, and a file in a subfolder is keyed as "sub/name".
  for (const auto& item : fs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) contents[fs::relative(item.path(), folder).string()] = ReadBytes(item.path());
  return contents;
}

// Extract writes a manifest for pack beside the files ("<archive>.json"); velmark does not.
bool IsManifest(const std::string& name) { return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0; }

// The files of a folder that are entry outputs, manifests left out.
std::map<std::string, Bytes> OutputContents(const std::string& folder) {
  std::map<std::string, Bytes> contents = FolderContents(folder);
  std::erase_if(contents, [](const auto& item) { return IsManifest(item.first); });
  return contents;
}

std::vector<std::string> OutputFiles(const std::string& folder) {
  std::vector<std::string> names = ListFiles(folder);
  std::erase_if(names, IsManifest);
  return names;
}

// Comparing name sets first makes a missing or extra file show up by name. Once the sets are
// equal, looking up each expected name with at() cannot throw.
std::set<std::string> Names(const std::map<std::string, Bytes>& contents) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : contents) names.insert(name);
  return names;
}

// What velmark writes for the archives, run on copies in a folder of their own.
std::map<std::string, Bytes> VelmarkOutputs(const std::vector<std::string>& archives) {
  TempDir work;
  // velmark writes beside the archive it is given, so it works on copies and the caller's folder
  // stays as it was. The archives need different file names, because copy_file throws when the
  // target exists.
  for (const std::string& archive : archives) fs::copy_file(archive, work / fs::path(archive).filename().string());
  for (const std::string& archive : archives) {
    const RunResult run = RunVelmark({fs::path(archive).filename().string()}, work.Path());
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
  // With the copies gone, whatever is left in the folder was written by velmark, so the map needs
  // no filter.
  for (const std::string& archive : archives) fs::remove(work / fs::path(archive).filename().string());
  return FolderContents(work.Path());
}

// The size test asks for at least one character before the extension, and the comparison is
// case-sensitive: "A.mid" counts, ".mid" and "A.MID" do not.
bool IsMidi(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0; }

// lbxtool's song is velmark's up to its end-of-track event, with the track
// length to match: velmark's file goes on with the converter's last delta time.
void ExpectStrictFormOf(const Bytes& strict, const Bytes& velmark, const std::string& name) {
  // 14 bytes of header chunk, 8 bytes of track chunk header and the 3 bytes of the end-of-track
  // event make 25. The fixed offsets below rely on at least that many bytes.
  ASSERT_GE(strict.size(), 25u) << name;
  // This has to hold before the next checks: the subtraction of sizes would wrap around otherwise,
  // and std::equal would read past the end of velmark's bytes.
  ASSERT_LT(strict.size(), velmark.size()) << name;
  // A delta time in a MIDI file takes at most 4 bytes.
  EXPECT_LE(velmark.size() - strict.size(), 4u) << name << ": only a delta time is left out";
  // The events start at byte 22. All of the strict file's events must be the beginning of
  // velmark's, so nothing but the tail may differ.
  EXPECT_TRUE(std::equal(strict.begin() + 22, strict.end(), velmark.begin() + 22)) << name;
  // Bytes 0 to 17 are the header chunk and the "MTrk" mark. The comparison stops there because the
  // track length in bytes 18 to 21 rightly differs between the two files.
  EXPECT_TRUE(std::equal(strict.begin(), strict.begin() + 18, velmark.begin())) << name;
  EXPECT_EQ(Bytes(strict.end() - 3, strict.end()), (Bytes{0xFF, 0x2F, 0x00})) << name;
  // The length field counts what follows it and is stored with its high byte first. A file of 300
  // bytes has 300 - 22 = 278 bytes of events, stored as 00 00 01 16.
  const std::size_t length = strict.size() - 22;
  EXPECT_EQ(Bytes(strict.begin() + 18, strict.begin() + 22),
            (Bytes{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                   static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}))
      << name;
}

// Each MIDI file under the folder as mido reads it: "<name> <messages> <notes>"
// per file, or the reader's complaint.
std::string MidoReport(const std::string& folder) {
  // A note-on of velocity 0 ends a note in MIDI, so only those above 0 are counted. An exception
  // is caught for each file and becomes a line of its own, which keeps one bad song from hiding
  // the others.
  const std::string script =
      "import mido, os, sys\n"
      "for name in sorted(os.listdir(sys.argv[1])):\n"
      "    if not name.endswith('.mid'): continue\n"
      "    try:\n"
      "        song = mido.MidiFile(os.path.join(sys.argv[1], name))\n"
      "        messages = [m for track in song.tracks for m in track]\n"
      "        notes = sum(1 for m in messages if m.type == 'note_on' and m.velocity > 0)\n"
      "        print(name, len(messages), notes)\n"
      "    except Exception as failure:\n"
      "        print(name, 'unreadable:', type(failure).__name__, failure)\n";
  int status = 0;
  // The quoted EOF keeps the shell from expanding anything in the script, and the script may hold
  // single quotes. The folder stands in single quotes itself, so its path must not contain one.
  const std::string out =
      Shell("/usr/bin/python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" '" + folder + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A folder for scratch files of the run, so a test can see that nothing stays there.
std::vector<std::string> TempEnv(const TempDir& temp) { return {"TMPDIR=" + temp.Path()}; }

// A picture whose first column mode byte is none of 00, 80 and FF: recognised
// as a picture, it fails when its frame is drawn.
Bytes DamagedPicture() {
  testkit::PictureLayout layout;
  layout.width = 4;
  layout.height = 4;
  // Drawing stops at the 0x42, which extract reports as "Unrecognized RLE value". The list command
  // does not draw, so it still shows this entry as a picture of 4x4 with one frame.
  layout.frames = {Bytes{0x00, 0x42, 0x00, 0x00}};
  return testkit::MakePicture(layout);
}

// A header of two 16-bit little-endian numbers, then records * size bytes counting up from fill
// and wrapping after 255. TablePayload(2, 3, 1) gives 02 00 03 00 01 02 03 04 05 06.
Bytes TablePayload(unsigned records, unsigned size, std::uint8_t fill) {
  Bytes table;
  testkit::PutU16LE(table, records);
  testkit::PutU16LE(table, size);
  for (unsigned i = 0; i < records * size; ++i) table.push_back(static_cast<std::uint8_t>(fill + i));
  return table;
}

// Pillow's view of the PNG files: per file its mode, and its alpha row by row
// ('.' transparent, '#' opaque), and whether its opaque pixels show the colours
// of the BMP file of the same name in BmpFolder.
std::map<std::string, std::string> PillowReport(const std::string& pngFolder, const std::string& bmpFolder,
                                                const std::vector<std::string>& names) {
  // The count called wrong covers both directions: an opaque pixel whose colour differs from the
  // BMP, and a transparent pixel where the BMP does not show its background colour (255, 0, 255).
  // A partly transparent pixel appears as '?' in its row, so it cannot match an expected pattern.
  std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "png, bmp = sys.argv[1], sys.argv[2]\n"
      "for name in sys.argv[3:]:\n"
      "    im = Image.open(png + '/' + name + '.png')\n"
      "    mode = im.mode\n"
      "    rgba = im.convert('RGBA')\n"
      "    ref = Image.open(bmp + '/' + name + '.bmp').convert('RGB')\n"
      "    w, h = rgba.size\n"
      "    rows, wrong = [], 0\n"
      "    for y in range(h):\n"
      "        row = ''\n"
      "        for x in range(w):\n"
      "            r, g, b, a = rgba.getpixel((x, y))\n"
      "            row += '#' if a == 255 else ('.' if a == 0 else '?')\n"
      "            if a == 255 and (r, g, b) != ref.getpixel((x, y)): wrong += 1\n"
      "            if a == 0 and ref.getpixel((x, y)) != (255, 0, 255): wrong += 1\n"
      "        rows.append(row)\n"
      "    print(name, mode, wrong, '/'.join(rows))\n";
  std::string command = "/usr/bin/python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" '" + pngFolder + "' '" +
                        bmpFolder + "'";
  // The script reads the picture names from its third argument on, so they have to follow the two
  // folders.
  for (const std::string& name : names) command += " '" + name + "'";
  int status = 0;
  const std::string out = Shell(command, &status);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, std::string> report;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Each line is cut at its first blank: "P_000_000 P 0 #..." is stored under "P_000_000" as "P
    // 0 #...". A line without a blank is skipped, and at() in the test then throws for the missing
    // name.
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) report[line.substr(0, space)] = line.substr(space + 1);
  }
  return report;
}

}  // namespace

TEST(LbxtoolList, JsonTellsTheFactsOfTheSampleSetAndTheFilesVelmarkWrites) {
  TempDir samples;
  MakeSamples(samples.Path());
  const RunResult run = RunLbxtool(Concat({"list", "--json"}, SamplePaths(samples)), samples.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  ASSERT_EQ(doc["archives"].size(), SampleArchives.size());

  // Keyed by the bare file name, because the archives were given with their full temporary paths.
  std::map<std::string, nlohmann::json> archives;
  std::set<std::string> listedOutputs;
  for (const auto& archive : doc["archives"]) {
    archives[fs::path(archive["archive"].get<std::string>()).filename().string()] = archive["entries"];
    // insert() reports false for a name already in the set, so two entries that claim the same
    // output file fail here, even when they belong to different archives.
    for (const auto& entry : archive["entries"])
      for (const auto& name : entry["outputs"]) EXPECT_TRUE(listedOutputs.insert(name.get<std::string>()).second);
  }

  const auto& pictures = archives["PICTURES.LBX"];
  // An archive missing from the listing would be created here as a null value of size 0. This
  // check stops the test before the entries are indexed.
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]["index"], 0);
  EXPECT_EQ(pictures[0]["offset"], 20);
  EXPECT_EQ(pictures[0]["kind"], "picture");
  EXPECT_EQ(pictures[0]["tag"], ".zungfx");
  EXPECT_EQ(pictures[0]["picture"], (nlohmann::json{{"width", 48}, {"height", 32}, {"frames", 8}, {"own_palette", true}}));
  EXPECT_EQ(pictures[0]["outputs"].size(), 8u);
  // Frames are numbered from 0, so the last of eight is 007.
  EXPECT_EQ(pictures[0]["outputs"][7], "PICTURES_000_007.bmp");
  EXPECT_EQ(pictures[1]["picture"], (nlohmann::json{{"width", 40}, {"height", 30}, {"frames", 1}, {"own_palette", false}}));
  // The second entry starts exactly where the first one ends, with no gap between them.
  EXPECT_EQ(pictures[1]["offset"].get<int>(), 20 + pictures[0]["size"].get<int>());

  const auto& tables = archives["TABLES.LBX"];
  EXPECT_EQ(tables[0]["table"], (nlohmann::json{{"records", 8}, {"record_size", 16}}));
  // The size of the entry includes the 4 bytes that hold the two counts: 4 + 8 * 16 = 132.
  EXPECT_EQ(tables[0]["size"], 4 + 8 * 16);
  EXPECT_EQ(tables[1]["table"], (nlohmann::json{{"records", 6}, {"record_size", 12}}));
  EXPECT_EQ(tables[1]["outputs"], nlohmann::json::array({"TABLES_001.zundata"}));

  const auto& sounds = archives["SOUND.LBX"];
  const auto& beep = sounds[0]["sound"]["blocks"];
  ASSERT_EQ(beep.size(), 2u);
  EXPECT_EQ(beep[0]["type"], "text");
  EXPECT_EQ(beep[1]["type"], "sound");
  EXPECT_EQ(beep[1]["rate"], 8000);
  // The files are numbered by block within the entry: the text block gives 000 and the sound block
  // 001, each with the extension of its own type.
  EXPECT_EQ(sounds[0]["outputs"], nlohmann::json::array({"SOUND_000_000.txt", "SOUND_000_001.wav"}));
  const auto& chord = sounds[1]["sound"]["blocks"];
  ASSERT_EQ(chord.size(), 1u);
  EXPECT_EQ(chord[0]["rate"], 22050);
  EXPECT_EQ(chord[0]["channels"], 2);
  EXPECT_EQ(chord[0]["bits"], 8);

  const auto& terrain = archives["TERRAIN.LBX"];
  EXPECT_EQ(terrain[0]["kind"], "terrain");
  EXPECT_EQ(terrain[0]["terrain"]["tiles"], 36);
  // One file for each of the 36 tiles and one for the whole sheet, which comes last and carries no
  // tile number.
  EXPECT_EQ(terrain[0]["outputs"].size(), 37u);
  EXPECT_EQ(terrain[0]["outputs"].back(), "TERRAIN_000.bmp");

  const auto& music = archives["MUSIC.LBX"];
  ASSERT_EQ(music.size(), 79u);
  EXPECT_EQ(music[0]["kind"], "music");
  EXPECT_EQ(music[0]["outputs"], nlohmann::json::array({"MUSIC_000.mid"}));
  // This song is handed out as XMI rather than converted to MIDI, so the listing has to announce
  // the other extension.
  EXPECT_EQ(music[62]["outputs"], nlohmann::json::array({"MUSIC_062.xmi"}));
  // An empty entry keeps its place in the listing, so the indexes behind it do not shift, but it
  // announces no file.
  EXPECT_EQ(music[4]["size"], 0);
  EXPECT_EQ(music[4]["outputs"], nlohmann::json::array());
  for (const auto& archive : archives)
    for (const auto& entry : archive.second) EXPECT_FALSE(entry.contains("error")) << entry.dump();

  // The names listed are exactly the files velmark writes.
  EXPECT_EQ(listedOutputs, Names(VelmarkOutputs(SamplePaths(samples))));
}

TEST(LbxtoolList, TextListingHasOneLinePerEntryAndReportsDamage) {
  TempDir dir;
  testkit::WriteBytes(dir / "MIXED.LBX", MakeLbx({TablePayload(2, 3, 1), DamagedPicture(), FromText("plain")}));
  // The damage shows only when the frames are drawn: the listing reads headers.
  const RunResult run = RunLbxtool({"list", "MIXED.LBX"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("MIXED.LBX: 3 entries"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("table    MIXED_000.zundata  2 records of 3 bytes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("picture  MIXED_001_000.bmp  4x4, 1 frame"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("data     MIXED_002.zun"), std::string::npos) << run.out;

  testkit::WriteBytes(dir / "BAD.LBX", FromText("not an archive at all"));
  // The unreadable archive comes first, which shows that the listing goes on to the next one. The
  // exit code is 1, yet standard output is still complete JSON holding the readable archive alone.
  const RunResult bad = RunLbxtool({"list", "--json", "BAD.LBX", "MIXED.LBX"}, dir.Path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("BAD.LBX"), std::string::npos) << bad.err;
  EXPECT_EQ(nlohmann::json::parse(bad.out)["archives"].size(), 1u);
}

TEST(LbxtoolExtract, SampleSetIntoAFolderIsByteIdenticalToVelmarkAndLeavesNothingBehind) {
  // Four separate folders, so that a leftover file tells where it came from: the working folder,
  // the scratch folder, the output or the samples.
  TempDir samples, cwd, temp, out;
  MakeSamples(samples.Path());
  // Neither level of this path exists yet, so extract has to create both.
  const std::string target = out / "new/folder";
  const RunResult run =
      RunLbxtool(Concat({"extract", "-o", target, "-j", "2"}, SamplePaths(samples)), cwd.Path(), TempEnv(temp));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "no progress unless standard error is a terminal";
  EXPECT_EQ(run.out, "");

  const auto expected = VelmarkOutputs(SamplePaths(samples));
  const auto actual = OutputContents(target);
  // The loop below looks up each of velmark's names with at(), which would throw if a file were
  // missing.
  ASSERT_EQ(Names(actual), Names(expected));
  for (const auto& [name, bytes] : expected) {
    if (IsMidi(name))
      ExpectStrictFormOf(actual.at(name), bytes, name);
    else
      EXPECT_TRUE(actual.at(name) == bytes) << name << " differs";
  }

  EXPECT_EQ(ListFiles(cwd.Path()), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(temp.Path())) << "scratch folders of songs are removed";
  EXPECT_EQ(ListFiles(samples.Path()).size(), SampleArchives.size()) << "nothing written next to the archives";
}

TEST(LbxtoolExtract, EverySongOfTheSampleSetOpensInMidoWithItsNotes) {
  TempDir samples, out;
  MakeSamples(samples.Path());
  const RunResult run = RunLbxtool(Concat({"extract", "-o", out.Path()}, SamplePaths(samples)), samples.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string report = MidoReport(out.Path());
  std::istringstream lines(report);
  std::size_t songs = 0;
  for (std::string line; std::getline(lines, line); ++songs) {
    EXPECT_EQ(line.find("unreadable"), std::string::npos) << line;
    std::istringstream fields(line);
    std::string name;
    std::size_t messages = 0, notes = 0;
    // A line that does not hold two numbers leaves notes at 0, so it fails the check that follows.
    fields >> name >> messages >> notes;
    EXPECT_GT(notes, 0u) << line;
  }
  // One report line is expected for each MIDI file in the folder. Without this, a file the script
  // passed over would go unnoticed.
  EXPECT_EQ(songs, static_cast<std::size_t>(std::count_if(fs::directory_iterator(out.Path()), fs::directory_iterator(),
                                 [](const auto& item) { return IsMidi(item.path().string()); })));
  // Without this the test would pass with no songs at all, since the loop would never run and 0
  // would equal 0.
  EXPECT_GT(songs, 0u);
}

TEST(LbxtoolExtract, WithoutAFolderWritesNextToTheArchiveAsVelmarkDoes) {
  TempDir cwd, dir;
  fs::create_directory(dir / "sub");
  testkit::WriteBytes(dir / "sub/T.LBX", MakeLbx({TablePayload(2, 2, 7), FromText("raw bytes")}));
  // The archive is named by its full path from another working folder, which tells "next to the
  // archive" apart from "in the current folder".
  const RunResult run = RunLbxtool({"extract", dir / "sub/T.LBX"}, cwd.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OutputFiles(dir / "sub"), (std::vector<std::string>{"T.LBX", "T_000.zundata", "T_001.zun"}));
  EXPECT_EQ(ReadBytes(dir / "sub/T_001.zun"), FromText("raw bytes"));
  EXPECT_EQ(ListFiles(cwd.Path()), std::vector<std::string>{});

  // With --raw the table is no longer treated as one: it gets the plain .zun extension, and its
  // bytes are the whole payload including the two counts at its start.
  const RunResult raw = RunLbxtool({"extract", "--raw", "-o", dir / "raw", dir / "sub/T.LBX"}, cwd.Path());
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(OutputFiles(dir / "raw"), (std::vector<std::string>{"T_000.zun", "T_001.zun"}));
  EXPECT_EQ(ReadBytes(dir / "raw/T_000.zun"), TablePayload(2, 2, 7));
}

TEST(LbxtoolExtract, FourThreadsWriteExactlyWhatOneThreadWrites) {
  TempDir samples, cwd, temp, one, four;
  MakeSamples(samples.Path());
  // Many entries of every kind that converts without the terrain sheet, in one archive.
  std::vector<Bytes> entries;
  for (int i = 0; i < 40; ++i) {
    std::vector<std::vector<int>> rows(6, std::vector<int>(7, kNotDrawn));
    // Row y is drawn from the left for (i + y) % 7 + 1 pixels, so the shape and the codes change
    // from entry to entry. With i = 3 and y = 5 that is 2 pixels. Distinct contents make a mix-up
    // between threads visible.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x <= (i + y) % 7; ++x) rows[y][x] = (i * 7 + x + y) % 256;
    testkit::FrameImage frame;
    frame.columns = testkit::ColumnsFromRows(rows);
    entries.push_back(testkit::MakePicture(7, 6, std::nullopt, {frame, frame}));
    entries.push_back(TablePayload(i % 5 + 1, 3, static_cast<std::uint8_t>(i)));
    entries.push_back(FromText("entry copied unchanged " + std::to_string(i)));
  }
  testkit::WriteBytes(samples / "MANY.LBX", MakeLbx(entries));
  const auto archives = Concat(SamplePaths(samples), {samples / "MANY.LBX"});

  // The second round writes PNG files into the same two folders, so its comparison covers the BMP
  // files of the first round as well.
  for (const std::vector<std::string>& format : {std::vector<std::string>{}, std::vector<std::string>{"--png"}}) {
    const RunResult a = RunLbxtool(Concat(Concat({"extract", "-j", "1", "-o", one.Path()}, format), archives),
                                   cwd.Path(), TempEnv(temp));
    const RunResult b = RunLbxtool(Concat(Concat({"extract", "-j4", "-o", four.Path()}, format), archives),
                                   cwd.Path(), TempEnv(temp));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // FolderContents and not OutputContents: the manifests must not depend on the number of
    // threads either.
    const auto single = FolderContents(one.Path()), threaded = FolderContents(four.Path());
    // The 40 rounds give two frames, a table and a plain file each, 160 files in all. More than
    // that means the sample archives were extracted too.
    EXPECT_GT(single.size(), 160u);
    EXPECT_TRUE(single == threaded) << "outputs differ between -j 1 and -j 4";
  }
  EXPECT_EQ(ListFiles(cwd.Path()), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(LbxtoolExtract, PngFramesArePaletteImagesTransparentExactlyWhereTheBackgroundShows) {
  TempDir dir, png, bmp;
  // Frame 0 draws an L shape; frame 1 adds a dot without a reset; frame 2 starts afresh with one column.
  std::vector<std::vector<int>> rows(5, std::vector<int>(6, kNotDrawn));
  for (int y = 0; y < 5; ++y) rows[y][0] = 30 + y;
  // This runs after the first column is filled and replaces its code 34 in the bottom row with 0.
  // The frame therefore draws the codes 30 to 33 and 0.
  for (int x = 0; x < 6; ++x) rows[4][x] = 0;  // code 0 is drawn, so the transparent code is another one
  testkit::FrameImage first;
  first.columns = testkit::ColumnsFromRows(rows);
  std::vector<std::vector<int>> dot(5, std::vector<int>(6, kNotDrawn));
  dot[1][3] = 1;
  testkit::FrameImage second;
  second.columns = testkit::ColumnsFromRows(dot);
  std::vector<std::vector<int>> column(5, std::vector<int>(6, kNotDrawn));
  for (int y = 0; y < 5; ++y) column[y][5] = 200;
  testkit::FrameImage third;
  third.resetFlag = 1;
  third.columns = testkit::ColumnsFromRows(column);
  const testkit::PicturePalette palette{30, {{63, 0, 0}, {0, 63, 0}, {40, 40, 45}}};
  const Bytes picture = testkit::MakePicture(6, 5, palette, {first, second, third});

  // A picture that draws all 256 codes and leaves the rest of its 16 x 17 pixels as background.
  std::vector<std::vector<int>> all(17, std::vector<int>(16, kNotDrawn));
  // Code 0x25 lands in row 2, column 5. The 256 codes fill rows 0 to 15 completely, and row 16
  // stays undrawn.
  for (int code = 0; code < 256; ++code) all[code / 16][code % 16] = code;
  testkit::FrameImage full;
  full.columns = testkit::ColumnsFromRows(all);
  const Bytes everyCode = testkit::MakePicture(16, 17, std::nullopt, {full});

  testkit::WriteBytes(dir / "P.LBX", MakeLbx({picture, everyCode}));
  ASSERT_EQ(RunLbxtool({"extract", "--png", "-o", png.Path(), dir / "P.LBX"}, dir.Path()).exitCode, 0);
  ASSERT_EQ(RunLbxtool({"extract", "-o", bmp.Path(), dir / "P.LBX"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(OutputFiles(png.Path()), (std::vector<std::string>{"P_000_000.png", "P_000_001.png", "P_000_002.png",
                                                             "P_001_000.png"}));

  const auto report = PillowReport(png.Path(), bmp.Path(), {"P_000_000", "P_000_001", "P_000_002", "P_001_000"});
  EXPECT_EQ(report.at("P_000_000"), "P 0 #...../#...../#...../#...../######");
  // Frame 1 stores only the dot, at row 1 and column 3. The L shape from frame 0 is still there
  // because this frame does not reset the picture.
  EXPECT_EQ(report.at("P_000_001"), "P 0 #...../#..#../#...../#...../######");
  EXPECT_EQ(report.at("P_000_002"), "P 0 .....#/.....#/.....#/.....#/.....#");
  std::string everyCodeAlpha;
  // Sixteen rows of 16 opaque pixels, each closed by a slash. The turn for y = 16 adds nothing,
  // and the row of dots is appended after the loop.
  for (int y = 0; y < 17; ++y) everyCodeAlpha += std::string(y < 16 ? 16 : 0, '#') + (y < 16 ? "/" : "");
  everyCodeAlpha += std::string(16, '.');
  // All 256 palette codes are in use, which leaves none to stand for transparency, so this frame
  // comes out as RGBA instead of a palette image.
  EXPECT_EQ(report.at("P_001_000"), "RGBA 0 " + everyCodeAlpha);
}

TEST(LbxtoolExtract, PngTerrainTilesAndSheetShowTheBmpPixels) {
  TempDir samples, png, bmp;
  MakeSamples(samples.Path());
  ASSERT_EQ(RunLbxtool({"extract", "--png", "-o", png.Path(), samples / "TERRAIN.LBX"}, samples.Path()).exitCode, 0);
  ASSERT_EQ(RunLbxtool({"extract", "-o", bmp.Path(), samples / "TERRAIN.LBX"}, samples.Path()).exitCode, 0);
  EXPECT_EQ(OutputFiles(png.Path()).size(), 37u);
  int status = 0;
  // The script names a file only when its mode or pixels are wrong and prints "checked" at the
  // very end. The exact output therefore proves that every file was compared and none differed.
  const std::string out = Shell(
      "/usr/bin/python3 -c \"$(cat <<'EOF'\n"
      "import sys, os\n"
      "from PIL import Image, ImageChops\n"
      "png, bmp = sys.argv[1], sys.argv[2]\n"
      "for name in sorted(n for n in os.listdir(png) if n.endswith('.png')):\n"
      "    a = Image.open(png + '/' + name)\n"
      "    b = Image.open(bmp + '/' + name[:-4] + '.bmp').convert('RGB')\n"
      "    same = a.size == b.size and ImageChops.difference(a.convert('RGB'), b).getbbox() is None\n"
      "    if a.mode != 'RGB' or not same: print(name, a.mode, same)\n"
      "print('checked')\n"
      "EOF\n)\" '" + png.Path() + "' '" + bmp.Path() + "'",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "checked\n");
}

TEST(LbxtoolExtract, KeepGoingReportsADamagedEntrySkipsItAndExtractsTheRest) {
  TempDir dir, out, stop;
  testkit::WriteBytes(dir / "HURT.LBX", MakeLbx({TablePayload(2, 3, 1), DamagedPicture(), FromText("after")}));

  // The damaged entry stands between two good ones, so the file of the last entry shows that the
  // run went on after the failure.
  const RunResult run = RunLbxtool({"extract", "--keep-going", "-j", "1", "-o", out.Path(), dir / "HURT.LBX"},
                                   dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("HURT.LBX: HURT_001.zungfx: Unrecognized RLE value"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 entries done, 1 failed"), std::string::npos) << run.err;
  EXPECT_TRUE(FileExists(out / "HURT_000.zundata"));
  EXPECT_EQ(ReadBytes(out / "HURT_002.zun"), FromText("after"));

  // Without it the first failure ends the run.
  const RunResult first = RunLbxtool({"extract", "-j", "1", "-o", stop.Path(), dir / "HURT.LBX"}, dir.Path());
  EXPECT_EQ(first.exitCode, 1);
  EXPECT_NE(first.err.find("Unrecognized RLE value"), std::string::npos) << first.err;
  EXPECT_EQ(first.err.find("entries done"), std::string::npos) << first.err;
  EXPECT_TRUE(FileExists(stop / "HURT_000.zundata"));
  EXPECT_FALSE(FileExists(stop / "HURT_002.zun"));

  // An archive that cannot be read at all is reported and the next one still extracted.
  testkit::WriteBytes(dir / "JUNK.LBX", FromText("junk"));
  const RunResult both = RunLbxtool(
      {"extract", "--keep-going", "-o", (out / "both"), dir / "JUNK.LBX", dir / "HURT.LBX"}, dir.Path());
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_NE(both.err.find("JUNK.LBX: Stream read error"), std::string::npos) << both.err;
  // An archive that cannot be read is counted apart from the failed entries, so the totals of
  // HURT.LBX stay the same as when it is extracted alone.
  EXPECT_NE(both.err.find("2 entries done, 1 failed, 1 archive not read"), std::string::npos) << both.err;
  EXPECT_TRUE(FileExists(out / "both/HURT_002.zun"));
}

TEST(LbxtoolExtract, PngFramesOfAPictureOverTheOutputBudgetAreRefusedBeforeTheFirst) {
  TempDir dir, out;
  // 65535 frames of 80 x 70 pixels: over 1 GiB as BMP files, and as PNG files at worst.
  const Bytes huge =
      testkit::MakePicture(testkit::PictureLayout{80, 70, std::nullopt, std::vector<Bytes>(65535, Bytes{0})});
  // The limit of 1073741824 bytes leaves about 16384 for each of the 65535 frames. A frame has 80
  // * 70 = 5600 pixels, which at three bytes each come to 16800.
  testkit::WriteBytes(dir / "PICS.LBX", MakeLbx({huge}));
  const RunResult run = RunLbxtool({"extract", "-o", out.Path(), "--png", dir / "PICS.LBX"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("PICS_000.zungfx' whose 65535 frames of 80 x 70 pixels would write up to"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("bytes of PNG files, more than 1073741824"), std::string::npos) << run.err;
  // The folder is still empty, so the size is worked out from the picture's header data before a
  // frame is written, and no manifest is left either.
  EXPECT_TRUE(ListFiles(out.Path()).empty());
}

TEST(LbxtoolCommandLine, UsageErrorsExitWithTwoAndHelpAndVersionWorkOnEveryCommand) {
  TempDir dir;
  testkit::WriteBytes(dir / "A.LBX", MakeLbx({FromText("x")}));
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* stdoutHas;  // "" for nothing to look for
  } cases[] = {
      {{}, 2, ""},
      {{"frobnicate"}, 2, ""},
      {{"list"}, 2, ""},
      {{"extract"}, 2, ""},
      {{"extract", "A.LBX", "--bogus"}, 2, ""},
      {{"extract", "A.LBX", "-j", "0"}, 2, ""},
      {{"extract", "A.LBX", "-j", "many"}, 2, ""},
      {{"extract", "A.LBX", "-o"}, 2, ""},
      {{"list", "A.LBX", "--jpeg"}, 2, ""},
      {{"--help"}, 0, "usage: lbxtool COMMAND"},
      {{"--version"}, 0, "lbxtool "},
      {{"list", "--help"}, 0, "usage: lbxtool list"},
      {{"extract", "--help"}, 0, "usage: lbxtool extract"},
      {{"list", "--version"}, 0, "lbxtool "},
      {{"extract", "--version"}, 0, "lbxtool "},
      {{"extract", "MISSING.LBX", "-o", "out"}, 1, ""},
  };
  // Exit code 2 stands for a command line that makes no sense. The last case is well formed but
  // names an archive that does not exist, which is a failure of the run and gives 1.
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const RunResult run = RunLbxtool(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, c.exitCode) << line << "\n" << run.err;
    // Searching for an empty string finds it at position 0, so the cases with nothing to look for
    // pass here.
    EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << line;
    if (c.exitCode != 0) {
      EXPECT_NE(run.err, "") << line;
    }
  }
  // Several cases name a real archive next to a bad option. None of them may have started
  // extracting before the option was rejected.
  EXPECT_FALSE(FileExists(dir / "A_000.zun"));
}

TEST(LbxtoolExtract, ProgressShowsOnOneUpdatingLineOnlyOnATerminal) {
  TempDir dir, out;
  std::vector<Bytes> entries(30, FromText("entry"));
  testkit::WriteBytes(dir / "P.LBX", MakeLbx(entries));
  // script(1) gives the program a terminal; its output is what the terminal showed.
  int status = 0;
  // The -e option makes script return the exit code of the program it runs, -q keeps its own
  // messages out of the output, and /dev/null takes the recording.
  const std::string shown = Shell("cd '" + dir.Path() + "' && script -qec \"'" + std::string(LBXTOOL_EXE) +
                                      "' extract -j 1 -o '" + out.Path() + "' P.LBX\" /dev/null",
                                  &status);
  EXPECT_EQ(status, 0) << shown;
  // The carriage return in front moves back to the start of the line, so each update overwrites
  // the one before.
  EXPECT_NE(shown.find("\rP.LBX: 30 of 30 entries"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "the progress line is wiped, not left behind";
  EXPECT_EQ(OutputFiles(out.Path()).size(), 30u);
}

TEST(LbxtoolExtract, ArchivesOfOneNameUnderOneFolderAreRefusedBeforeAnythingIsWrittenOrGetAFolderEach) {
  TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  testkit::WriteBytes(dir / "a/FONTS.LBX", MakeLbx({FromText("first")}));
  testkit::WriteBytes(dir / "b/fonts.lbx", MakeLbx({FromText("second")}));
  testkit::WriteBytes(dir / "b/OTHER.LBX", MakeLbx({FromText("third")}));

  // OTHER.LBX clashes with nothing and comes first. Had the names been checked archive by archive,
  // its files would already be in the folder when the clash was found.
  RunResult run = RunLbxtool({"extract", "b/OTHER.LBX", "a/FONTS.LBX", "b/fonts.lbx", "-o", "out"}, dir.Path());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("a/FONTS.LBX and b/fonts.lbx would write files of the same names into out/"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "out"));

  run = RunLbxtool({"extract", "b/OTHER.LBX", "a/FONTS.LBX", "b/fonts.lbx", "-o", "out", "--per-archive"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "out/FONTS/FONTS_000.zun"), FromText("first"));
  // The two names differ only in case and still count as the same, so the second folder gets a
  // number. The files inside keep the archive's own spelling, without the number.
  EXPECT_EQ(ReadBytes(dir / "out/fonts-2/fonts_000.zun"), FromText("second"));
  EXPECT_EQ(ReadBytes(dir / "out/OTHER/OTHER_000.zun"), FromText("third"));
  EXPECT_EQ(ListFiles(dir / "out/fonts-2"), (std::vector<std::string>{"fonts.lbx.json", "fonts_000.zun"}));
  // Each folder packs back into its own archive.
  run = RunLbxtool({"pack", "out/fonts-2", "-o", "again.lbx"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "again.lbx"), ReadBytes(dir / "b/fonts.lbx"));

  // Without -o there is no common folder to divide, so --per-archive alone is a usage error.
  EXPECT_EQ(RunLbxtool({"extract", "a/FONTS.LBX", "--per-archive"}, dir.Path()).exitCode, 2);
}
