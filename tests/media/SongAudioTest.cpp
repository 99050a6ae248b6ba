// Songs rendered to Ogg Vorbis, read back by sox: as long as the song and the
// release of its last notes, the same on any number of threads, and refusals
// that name what is wrong.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "archive/OutputFile.h"
#include "views/SongAudio.h"

#ifdef VELMARK_MEDIA
namespace {

using namespace testsupport;

void Put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A Standard MIDI file of one track at 480 ticks a quarter and 120 beats a
// minute: Notes keys one after another, each held for Ticks, on Program.
Bytes Tune(const std::vector<unsigned>& notes, unsigned ticks, unsigned program) {
  Bytes track = {0x00, 0xC0, static_cast<std::uint8_t>(program)};
  for (const unsigned key : notes) {
    const auto k = static_cast<std::uint8_t>(key);
    track.insert(track.end(), {0x00, 0x90, k, 100});
    // Ticks as a variable-length delta before the note off.
    Bytes delta;
    for (unsigned v = ticks; ; v >>= 7) {
      delta.insert(delta.begin(), static_cast<std::uint8_t>((v & 0x7F) | (delta.empty() ? 0 : 0x80)));
      if (v < 0x80) break;
    }
    track.insert(track.end(), delta.begin(), delta.end());
    track.insert(track.end(), {0x80, k, 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  Put32(midi, static_cast<std::uint32_t>(track.size()));
  midi.insert(midi.end(), track.begin(), track.end());
  return midi;
}

// sox's figures for an audio file: "Length (seconds)", "Maximum amplitude" ...
std::map<std::string, std::string> SoxStat(const std::string& file) {
  int status = 0;
  const std::string out = Shell("sox '" + file + "' -n stat 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, std::string> stat;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
      std::string key = line.substr(0, colon);
      key.erase(key.find_last_not_of(' ') + 1);
      stat[key] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
  return stat;
}

std::string SoxInfo(const std::string& file, const std::string& what) {
  return Shell("soxi " + what + " '" + file + "' 2>&1");
}

TEST(SongAudio, LastsAsLongAsTheSongAndTheReleaseOfItsLastNotes) {
  TempDir dir;
  // Four notes of a quarter second on a piano: one second of song.
  TOutputFile ogg(dir / "tune.ogg");
  RenderSongAudio(ogg.Sink(), Tune({60, 64, 67, 72}, 240, 0), DefaultSoundFont, "TUNE_000");
  ogg.Close();
  EXPECT_EQ(SoxInfo(dir / "tune.ogg", "-t"), "vorbis\n");
  EXPECT_EQ(SoxInfo(dir / "tune.ogg", "-r"), "44100\n");
  EXPECT_EQ(SoxInfo(dir / "tune.ogg", "-c"), "2\n");
  const auto stat = SoxStat(dir / "tune.ogg");
  const double length = std::stod(stat.at("Length (seconds)"));
  EXPECT_GT(length, 1.0);
  EXPECT_LT(length, 1.0 + MaxReleaseSeconds);
  EXPECT_GT(std::stod(stat.at("Maximum amplitude")), 0.02);

  // The end is the release dying away, not a cut.
  int status = 0;
  const std::string tail = Shell("sox '" + dir / "tune.ogg" + "' -n trim " + std::to_string(length - 0.05) + " stat 2>&1 | grep 'Maximum amplitude'", &status);
  EXPECT_LT(std::stod(tail.substr(tail.find(':') + 1)), 0.01) << tail;
}

TEST(SongAudio, SongsRenderedOnSeveralThreadsAreTheSameAsOneByOne) {
  const std::vector<Bytes> songs = {Tune({60, 62, 64}, 240, 0), Tune({48, 55}, 480, 48), Tune({72, 71, 69, 67}, 120, 73),
                                    Tune({36}, 960, 32)};
  std::vector<Bytes> alone(songs.size()), together(songs.size());
  for (std::size_t i = 0; i < songs.size(); ++i) {
    TMemorySink sink;
    RenderSongAudio(sink, songs[i], DefaultSoundFont, "SONG");
    alone[i] = sink.Data;
  }
  for (std::size_t i = 0; i < songs.size(); ++i) {
    TMemorySink sink;
    RenderSongAudio(sink, songs[i], DefaultSoundFont, "SONG");
    EXPECT_TRUE(sink.Data == alone[i]) << "again " << i;
  }
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < songs.size(); ++i)
      threads.emplace_back([&, i] {
        TMemorySink sink;
        RenderSongAudio(sink, songs[i], DefaultSoundFont, "SONG");
        together[i] = sink.Data;
      });
  }
  for (std::size_t i = 0; i < songs.size(); ++i) {
    EXPECT_GT(alone[i].size(), 1000u);
    EXPECT_TRUE(alone[i] == together[i]) << "song " << i;
  }
}

TEST(SongAudio, RefusalsNameTheSongAndWhatIsWrongAndWriteNothing) {
  TempDir dir;
  testkit::WriteBytes(dir / "empty.sf2", Bytes{});
  struct {
    Bytes midi;
    std::string font;
    std::string says;
  } cases[] = {
      {Tune({60}, 240, 0), dir / "missing.sf2", "the sound font \"" + dir / "missing.sf2" + "\" cannot be loaded"},
      {Tune({60}, 240, 0), dir / "empty.sf2", "cannot be loaded: not a SoundFont 2 file"},
      {testkit::FromText("FORM not a MIDI file"), DefaultSoundFont, "not a Standard MIDI file"},
      {Bytes{'M', 'T', 'h', 'd'}, DefaultSoundFont, "not a Standard MIDI file"},
  };
  for (const auto& c : cases) {
    TMemorySink sink;
    try {
      RenderSongAudio(sink, c.midi, c.font, "MUSIC_003");
      ADD_FAILURE() << "not refused: " << c.says;
    } catch (const std::exception& refused) {
      const std::string message = refused.what();
      EXPECT_NE(message.find("MUSIC_003"), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    EXPECT_TRUE(sink.Data.empty());
  }
}

}  // namespace
#endif
