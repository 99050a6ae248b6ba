#include "views/SongAudio.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

// The synthesizer's error messages go here, per thread, to be put into the
// exception of the song that caused them; its warnings and notes are dropped.
thread_local std::string lastSynthError;

void KeepError(int, const char* message, void*) { lastSynthError = message ? message : ""; }
void Drop(int, const char*, void*) {}

// Creating settings and synthesizers touches the library's shared tables the
// first time; it is done one at a time. Playing is not.
std::mutex& CreationTurn() {
  static std::mutex turn;
  return turn;
}

void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, KeepError, nullptr);
    fluid_set_log_function(FLUID_ERR, KeepError, nullptr);
    fluid_set_log_function(FLUID_WARN, Drop, nullptr);
    fluid_set_log_function(FLUID_INFO, Drop, nullptr);
    fluid_set_log_function(FLUID_DBG, Drop, nullptr);
  });
}

struct TSettingsFree {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct TSynthFree {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct TPlayerFree {
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};
struct TSndFileClose {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// The encoded file in memory, for libsndfile's virtual file calls.
struct TMemoryFile {
  std::vector<std::uint8_t> Bytes;
  sf_count_t Position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<TMemoryFile*>(user)->Bytes.size()); }
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<TMemoryFile*>(user);
  const sf_count_t base = whence == SEEK_CUR ? file->Position
                          : whence == SEEK_END ? static_cast<sf_count_t>(file->Bytes.size())
                                               : 0;
  if (base + offset < 0) return -1;
  file->Position = base + offset;
  return file->Position;
}
sf_count_t MemoryRead(void* data, sf_count_t count, void* user) {
  auto* file = static_cast<TMemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(file->Bytes.size());
  const sf_count_t n = file->Position >= size ? 0 : std::min(count, size - file->Position);
  if (n > 0) std::memcpy(data, file->Bytes.data() + file->Position, static_cast<std::size_t>(n));
  file->Position += n;
  return n;
}
sf_count_t MemoryWrite(const void* data, sf_count_t count, void* user) {
  auto* file = static_cast<TMemoryFile*>(user);
  const std::size_t end = static_cast<std::size_t>(file->Position + count);
  if (end > file->Bytes.size()) file->Bytes.resize(end);
  std::memcpy(file->Bytes.data() + file->Position, data, static_cast<std::size_t>(count));
  file->Position += count;
  return count;
}
sf_count_t MemoryTell(void* user) { return static_cast<TMemoryFile*>(user)->Position; }

// The encoder gives each stream a random serial number; the same song is to
// give the same file, so every page gets serial number 1 and its check sum anew.
// Ogg page, little-endian:
//   0 "OggS"  4 u8 version  5 u8 flags  6 u64 granule position  14 u32 serial
//   18 u32 page number  22 u32 CRC (of the page with these 4 bytes 0)
//   26 u8 segment count n  27 n segment lengths  then their sum in data bytes
std::uint32_t OggCrc(std::span<const std::uint8_t> page) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (const std::uint8_t b : page) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
  return crc;
}

void FixSerialNumbers(std::vector<std::uint8_t>& ogg) {
  std::size_t at = 0;
  while (at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = ogg[at + 26];
    if (at + 27 + segments > ogg.size()) break;
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += ogg[at + 27 + i];
    if (at + size > ogg.size()) break;
    const std::uint8_t serial[4] = {1, 0, 0, 0};
    std::memcpy(ogg.data() + at + 14, serial, 4);
    std::memset(ogg.data() + at + 22, 0, 4);
    const std::uint32_t crc = OggCrc({ogg.data() + at, size});
    for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    at += size;
  }
}

[[noreturn]] void Fail(const std::string& name, const std::string& what) {
  std::string message = "Cannot render " + name + " as audio: " + what;
  if (!lastSynthError.empty()) message += " (" + lastSynthError + ")";
  lastSynthError.clear();
  throw Exception(message);
}

}  // namespace

bool SongAudioAvailable() { return true; }

// A SoundFont 2 file starts "RIFF", u32 size, "sfbk". Anything else is refused
// here, before the synthesizer's loaders complain about it on their own.
void CheckSoundFont(const std::string& SoundFont) {
  std::array<char, 12> head{};
  std::string fault;
  try {
    TFileStream file(SoundFont, TFileMode::OpenRead);
    if (file.Read(head.data(), head.size()) != head.size() || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "sfbk", 4) != 0)
      fault = "not a SoundFont 2 file";
  } catch (const std::exception& unread) {
    fault = unread.what();
  }
  if (!fault.empty()) throw Exception("the sound font \"" + SoundFont + "\" cannot be loaded: " + fault);
}

void RenderSongAudio(TSink& Sink, std::span<const std::uint8_t> Midi, const std::string& SoundFont,
                     const std::string& Name) {
  QuietLibrary();
  lastSynthError.clear();
  try {
    CheckSoundFont(SoundFont);
  } catch (const std::exception& unusable) {
    Fail(Name, unusable.what());
  }
  std::unique_ptr<fluid_settings_t, TSettingsFree> settings;
  std::unique_ptr<fluid_synth_t, TSynthFree> synth;
  {
    std::lock_guard turn(CreationTurn());
    settings.reset(new_fluid_settings());
    if (!settings) Fail(Name, "out of memory");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", SongSampleRate);
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    synth.reset(new_fluid_synth(settings.get()));
    if (!synth) Fail(Name, "the synthesizer cannot start");
    if (fluid_synth_sfload(synth.get(), SoundFont.c_str(), 1) == FLUID_FAILED)
      Fail(Name, "the sound font \"" + SoundFont + "\" cannot be loaded");
  }
  std::unique_ptr<fluid_player_t, TPlayerFree> player(new_fluid_player(synth.get()));
  if (!player) Fail(Name, "the MIDI player cannot start");
  if (Midi.size() < 14 || std::memcmp(Midi.data(), "MThd", 4) != 0 ||
      fluid_player_add_mem(player.get(), Midi.data(), Midi.size()) != FLUID_OK)
    Fail(Name, "not a Standard MIDI file");
  if (fluid_player_play(player.get()) != FLUID_OK) Fail(Name, "the MIDI file cannot be played");

  TMemoryFile encoded;
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  info.samplerate = SongSampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  std::unique_ptr<SNDFILE, TSndFileClose> output(sf_open_virtual(&io, SFM_WRITE, &info, &encoded));
  if (!output) Fail(Name, std::string("the Ogg Vorbis encoder cannot start: ") + sf_strerror(nullptr));

  constexpr int Block = 4096;
  constexpr float SilentPeak = 1.0f / 32768;  // below the last bit of 16-bit audio
  std::vector<float> left(Block), right(Block), frames(2 * Block);
  std::uint64_t rendered = 0, releasing = 0;
  const std::uint64_t longest = std::uint64_t{MaxSongSeconds} * SongSampleRate;
  const std::uint64_t longestRelease = std::uint64_t{MaxReleaseSeconds} * SongSampleRate;
  for (;;) {
    // The player goes on a while after the song's last event; the song is over
    // from its last tick on.
    const int total = fluid_player_get_total_ticks(player.get());
    const bool playing = fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING &&
                         (total <= 0 || fluid_player_get_current_tick(player.get()) < total);
    if (!playing && (fluid_synth_get_active_voice_count(synth.get()) == 0 || releasing >= longestRelease)) break;
    if (fluid_synth_write_float(synth.get(), Block, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK)
      Fail(Name, "the synthesizer failed");
    float peak = 0;
    for (int i = 0; i < Block; ++i) {
      frames[2 * i] = left[i];
      frames[2 * i + 1] = right[i];
      peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    // After the song, a block below hearing ends the release, voices or not.
    if (!playing && rendered > 0 && peak < SilentPeak) break;
    if (sf_writef_float(output.get(), frames.data(), Block) != Block)
      Fail(Name, std::string("the Ogg Vorbis encoder failed: ") + sf_strerror(output.get()));
    rendered += Block;
    if (!playing) releasing += Block;
    if (rendered > longest) Fail(Name, "the song lasts longer than " + std::to_string(MaxSongSeconds / 60) + " minutes");
  }
  if (sf_close(output.release()) != 0) Fail(Name, "the Ogg Vorbis encoder failed at the end");
  FixSerialNumbers(encoded.Bytes);
  Sink.Write(encoded.Bytes);
}
