// The gallery of the sample set, with songs rendered and an archive whose name
// and text are markup, opened in headless Chromium (browser_test.py): every
// image decodes, every player loads its whole file, nothing from the archives
// runs, the console is clean and axe-core finds nothing serious.
#include <gtest/gtest.h>

#include <filesystem>

#include "LbxWriter.h"
#include "TestSupport.h"
#include "VocWriter.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

const std::string HostileName = "<img src=x onerror=alert(1)>.LBX";

// Records with markup, quotes, ampersands and bytes above 127, and a sound
// whose text block closes the page's <pre> and opens a script.
Bytes HostileArchive() {
  Bytes table;
  testkit::PutU16LE(table, 2);
  testkit::PutU16LE(table, 16);
  for (std::string record : {"<b>\"Q\" & 'A'\x80\x9A", "</td><script>x()"}) {
    record.resize(16, '\0');
    table.insert(table.end(), record.begin(), record.end());
  }
  const Bytes voc = testkit::MakeVoc({testkit::VocTextBlock("</pre><script>alert(2)</script> & \x81"),
                                      testkit::VocSoundBlock(156, testkit::SineSamples(4000, 0.05)),
                                      testkit::VocTerminator()});
  return testkit::MakeLbx({table, testkit::WithEntryHeader(voc)});
}

TEST(GalleryInBrowser, SampleSetShowsEveryEntryPlayableAsWrittenAndAccessible) {
#ifndef VELMARK_MEDIA
  GTEST_SKIP() << "lbxtool is built without GIF and song audio (VELMARK_MEDIA=OFF)";
#endif
  TempDir samples, out;
  const RunResult made = testsupport::Run(SAMPLES_EXE, {samples.Path()}, samples.Path());
  ASSERT_EQ(made.exitCode, 0) << made.err;
  testkit::WriteBytes(samples / HostileName, HostileArchive());
  std::vector<std::string> args = {"gallery", "-o", out.Path(), "-j", "2"};
  for (const char* name : {"PICTURES.LBX", "TERRAIN.LBX", "TABLES.LBX", "SOUND.LBX", "MUSIC.LBX"})
    args.push_back(samples / name);
  args.push_back(samples / HostileName);
  const RunResult gallery = testsupport::Run(LBXTOOL_EXE, args, samples.Path());
  ASSERT_EQ(gallery.exitCode, 0) << gallery.err;
  ASSERT_TRUE(FileExists(out / "index.html"));

  const std::string screenshot = fs::current_path() / "gallery-screenshot.png";
  std::string command = "/usr/bin/python3 " MEDIA_TEST_DIR "/browser_test.py '" + out / "index.html" + "' '" AXE_JS
                        "' '" + screenshot + "'";
  // What the page must show as text: the archive's name in its heading, the
  // records' text by code page 437, and the sound's text block.
  for (const std::string& text : {HostileName, std::string("<b>\"Q\" & 'A'\xC3\x87\xC3\x9C"),
                                  std::string("</td><script>x()"),
                                  std::string("</pre><script>alert(2)</script> & \xC3\xBC")}) {
    std::string quoted;
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  int status = 0;
  const std::string report = Shell(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find(" passed, 0 failed"), std::string::npos) << report;
  std::printf("screenshot: %s\n", screenshot.c_str());
}

}  // namespace
