// Songs as Ogg Vorbis audio: a Standard MIDI file played by a software
// synthesizer (libfluidsynth) with a General MIDI sound font, encoded through
// libsndfile. The audio runs to the end of the song and on while its last notes
// ring out (at most MaxReleaseSeconds more), 44100 Hz stereo.
//
// Each call has a synthesizer of its own, so songs render on several threads
// at once; the sound font's samples are read once per process and shared.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/Sink.h"

// Where Debian's General MIDI sound font package puts its font.
inline const std::string DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr unsigned SongSampleRate = 44100;
constexpr unsigned MaxReleaseSeconds = 10;
// A song whose audio would last longer is refused: its audio is held in memory.
constexpr unsigned MaxSongSeconds = 30 * 60;

// Whether this build has the synthesizer; without it RenderSongAudio refuses.
bool SongAudioAvailable();

// Refuses (Exception) a sound font that is missing or not a SoundFont 2 file.
void CheckSoundFont(const std::string& SoundFont);

// Renders Midi (a whole Standard MIDI file) to Sink. A sound font that cannot be
// loaded, a MIDI file the player refuses, or a song over MaxSongSeconds raises
// Exception naming Name; nothing reaches Sink then.
void RenderSongAudio(TSink& Sink, std::span<const std::uint8_t> Midi, const std::string& SoundFont,
                     const std::string& Name);
