// lbxtool extract --gif, --sheet and --audio on the sample set: the files list
// names, each view against velmark's frames, the same files on any number of
// threads, a folder that still packs back to the archive, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "TestSupport.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Runs the built lbxtool as a child process and judges it from outside, by its exit code, its
// error text and the files it leaves. Each test first has the sample program fill a temporary
// folder, then extracts from an archive there. Pictures are checked by a Python script that
// compares a view with the BMP frames of a second, plain extraction. The tests that need audio are
// built only when VELMARK_MEDIA is defined.
RunResult Lbxtool(const std::vector<std::string>& args, const std::string& dir) {
  return testsupport::Run(LBXTOOL_EXE, args, dir);
}

// ASSERT_EQ needs a function returning void, and its failure leaves only this helper: the calling
// test is marked failed but runs on.
void MakeSamples(const TempDir& folder) {
  const RunResult made = testsupport::Run(SAMPLES_EXE, {folder.Path()}, folder.Path());
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// As sets, two listings compare by name alone, whatever order they came in.
std::set<std::string> Files(const std::string& folder) {
  const std::vector<std::string> names = ListFiles(folder);
  return {names.begin(), names.end()};
}

TEST(ExtractViews, GifAndSheetOfEverySamplePictureShowItsBmpFramesAndListNamesThem) {
  TempDir samples, views, bmp;
  MakeSamples(samples);
  const std::string archive = samples / "PICTURES.LBX";
  const RunResult run = Lbxtool({"extract", archive, "-o", views.Path(), "--gif", "--sheet", "--frame-ms", "40"},
                                samples.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The reference frames go to a folder of their own, so they cannot upset the comparison of the
  // views folder with the listing below.
  ASSERT_EQ(Lbxtool({"extract", archive, "-o", bmp.Path()}, samples.Path()).exitCode, 0);

  // list with the same options names exactly the files written, manifest aside.
  const RunResult listed = Lbxtool({"list", "--json", "--gif", "--sheet", archive}, samples.Path());
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const nlohmann::json listing = nlohmann::json::parse(listed.out);
  const nlohmann::json& entries = listing["archives"][0]["entries"];
  std::set<std::string> planned = {"PICTURES.LBX.json"};
  for (const auto& entry : entries)
    for (const auto& name : entry["outputs"]) planned.insert(name.get<std::string>());
  EXPECT_EQ(Files(views.Path()), planned);

  for (const auto& entry : entries) {
    if (entry["kind"] != "picture") continue;
    // Pads the index to three digits: 7 gives "PICTURES_007". The index must stay below 1000, as 3
    // minus the length is unsigned and would wrap.
    const std::string stem = "PICTURES_" + std::string(3 - std::to_string(entry["index"].get<int>()).size(), '0') +
                             std::to_string(entry["index"].get<int>());
    const unsigned frames = entry["picture"]["frames"];
    std::string ok;
    for (unsigned i = 0; i < frames; ++i) ok += "ok\n";
    int status = 0;
    std::string bmpList;
    for (unsigned i = 0; i < frames; ++i) {
      std::string n = std::to_string(i);
      // The frames are passed in order, in single quotes for the shell, so the folder's path must
      // hold no single quote.
      bmpList += " '" + bmp / (stem + "_" + std::string(3 - n.size(), '0') + n + ".bmp") + "'";
    }
    const std::string gif = Shell("/usr/bin/python3 " MEDIA_TEST_DIR "/check_picture_files.py gif '" + views / (stem + ".gif") +
                                  "'" + bmpList + " 2>&1", &status);
    // The script's first line is a summary, and one "ok" per frame follows. Without a newline,
    // npos + 1 wraps to 0 and the whole output is compared, so an error message shows up as a
    // mismatch.
    EXPECT_EQ(gif.substr(gif.find('\n') + 1), ok) << stem << ": " << gif;
    EXPECT_NE(gif.find("frames=" + std::to_string(frames) + " loop=0 duration=40"), std::string::npos) << gif;
    const std::string sheet = Shell("/usr/bin/python3 " MEDIA_TEST_DIR "/check_picture_files.py sheet '" +
                                    views / (stem + ".png") + "' '" + views / (stem + ".json") + "'" + bmpList + " 2>&1",
                                    &status);
    EXPECT_EQ(sheet.substr(sheet.find('\n') + 1), ok) << stem << ": " << sheet;
    const nlohmann::json data = nlohmann::json::parse(ReadText(views / (stem + ".json")));
    EXPECT_EQ(data["frames"][0]["duration"], 40);
    EXPECT_EQ(data["meta"]["image"], stem + ".png");
  }
}

#ifdef VELMARK_MEDIA
TEST(ExtractViews, SongsAsAudioAreTheSameOnAnyThreadsAndTheFolderStillPacksToTheArchive) {
  TempDir samples, one, four;
  MakeSamples(samples);
  const std::string archive = samples / "MUSIC.LBX";
  const RunResult a = Lbxtool({"extract", archive, "-o", one.Path(), "--audio", "-j", "1"}, samples.Path());
  const RunResult b = Lbxtool({"extract", archive, "-o", four.Path(), "--audio", "-j", "4"}, samples.Path());
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::set<std::string> oggs;
  for (const std::string& name : Files(one.Path()))
    if (name.ends_with(".ogg")) {
      oggs.insert(name);
      // Equal bytes also require that nothing random, such as an Ogg stream serial number, differs
      // between runs.
      EXPECT_EQ(ReadBytes(one / name), ReadBytes(four / name)) << name;
      EXPECT_EQ(Shell("soxi -t '" + one / name + "' 2>&1"), "vorbis\n") << name;
    }
  // The converted songs have audio; the two kept as XMI have no MIDI file to play.
  EXPECT_EQ(oggs, (std::set<std::string>{"MUSIC_000.ogg", "MUSIC_001.ogg", "MUSIC_002.ogg", "MUSIC_003.ogg"}));
  // The loop above walks only the first folder; this also catches a file that only the four-thread
  // run wrote.
  EXPECT_EQ(Files(one.Path()), Files(four.Path()));

  // The views are no part of the manifest: the folder packs back byte for byte.
  EXPECT_EQ(ReadText(one / "MUSIC.LBX.json").find(".ogg"), std::string::npos);
  // The new archive lands in the extracted folder itself, so this must come after the two folders'
  // listings are compared.
  const RunResult packed = Lbxtool({"pack", one.Path(), "-o", one / "AGAIN.LBX"}, samples.Path());
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_EQ(ReadBytes(one / "AGAIN.LBX"), ReadBytes(archive));
}

TEST(ExtractViews, AnUnusableSoundFontIsRefusedBeforeAnythingIsWritten) {
  TempDir samples;
  MakeSamples(samples);
  // The file starts with a genuine RIFF tag, so looking at the first four bytes is not enough to
  // refuse it.
  testkit::WriteBytes(samples / "fake.sf2", testkit::FromText("RIFF....not a sound font"));
  for (const std::string& font : {samples / "missing.sf2", samples / "fake.sf2"}) {
    const RunResult run = Lbxtool({"extract", samples / "MUSIC.LBX", "-o", samples / "out", "--audio", "--soundfont", font},
                                  samples.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the sound font \"" + font + "\" cannot be loaded"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(samples / "out"));
  }
}
#endif

TEST(ExtractViews, FrameTimesOutOfRangeAreUsageErrors) {
  TempDir samples;
  MakeSamples(samples);
  // 9 and 655351 lie just outside the two limits; the others are zero, a word, an empty value and
  // a negative number. A GIF delay is 16 bits of hundredths of a second, at most 65535 * 10 =
  // 655350 ms.
  for (const char* ms : {"0", "9", "655351", "fast", "", "-5"}) {
    // Joined by "=", the empty value and "-5" stay part of the option instead of standing as
    // arguments of their own.
    const RunResult run = Lbxtool({"extract", samples / "PICTURES.LBX", "-o", samples / "out", "--sheet",
                                   std::string("--frame-ms=") + ms},
                                  samples.Path());
    // Usage errors exit with 2, unlike the unusable sound font, which exits with 1.
    EXPECT_EQ(run.exitCode, 2) << ms;
    EXPECT_NE(run.err.find("--frame-ms needs milliseconds from 10 to 655350"), std::string::npos) << run.err;
  }
  // The runs share one output path, so a single check after the loop covers them all.
  EXPECT_FALSE(fs::exists(samples / "out"));
}

}  // namespace
