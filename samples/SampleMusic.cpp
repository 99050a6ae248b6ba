// MUSIC.LBX: a few short tunes, and the two entries that are kept as XMI.
#include "LbxWriter.h"
#include "Samples.h"
#include "XmiWriter.h"

using namespace testkit;

namespace {

constexpr std::uint32_t Quarter = 60;  // input ticks per quarter note
constexpr std::uint32_t MarchTempo = 500000;

std::vector<XmiNote> Notes(const std::vector<std::pair<unsigned, std::uint32_t>>& keysAndBeats) {
  std::vector<XmiNote> notes;
  for (auto [key, beats] : keysAndBeats) notes.push_back({key, beats * Quarter / 2, 96});
  return notes;
}

// A rising scale and back, in half beats.
Bytes Scale() {
  std::vector<std::pair<unsigned, std::uint32_t>> keys;
  for (unsigned key : {60u, 62u, 64u, 65u, 67u, 69u, 71u, 72u, 71u, 69u, 67u, 65u, 64u, 62u}) keys.push_back({key, 1});
  keys.push_back({60, 4});
  return MakeXmi(MelodySong(0, 0, MarchTempo, Notes(keys)));
}

// A little march in two bars and a rest.
Bytes March() {
  return MakeXmi(MelodySong(1, 56, MarchTempo,
                            Notes({{67, 2}, {67, 1}, {69, 1}, {71, 2}, {67, 2}, {kRest, 2},
                                   {72, 2}, {71, 2}, {69, 2}, {67, 4}})));
}

// A slow tune on strings.
Bytes Lullaby() {
  return MakeXmi(MelodySong(2, 48, 800000,
                            Notes({{64, 3}, {62, 1}, {60, 4}, {62, 2}, {64, 2}, {67, 4}, {64, 8}})));
}

// Two voices at once: chords held under a tune.
Bytes Chords() {
  XmiSong song;
  song.timbres = {{0, 0}, {19, 0}};
  song.events = {ProgramChange(0, 0), ProgramChange(1, 19), Tempo(MarchTempo)};
  const unsigned roots[] = {48, 53, 55, 48};
  const unsigned tune[] = {72, 74, 76, 77, 79, 77, 76, 74, 74, 76, 74, 71, 72, 67, 64, 72};
  for (unsigned bar = 0; bar < 4; ++bar) {
    song.events.push_back(NoteOn(1, roots[bar], 70, 4 * Quarter, bar == 0 ? 0 : Quarter));
    song.events.push_back(NoteOn(1, roots[bar] + 7, 70, 4 * Quarter));
    for (unsigned beat = 0; beat < 4; ++beat)
      song.events.push_back(NoteOn(0, tune[bar * 4 + beat], 100, Quarter, beat == 0 ? 0 : Quarter));
  }
  song.events.push_back(EndOfTrack(Quarter));
  return MakeXmi(song);
}

}  // namespace

void MakeSampleMusic(const std::string& folder) {
  std::vector<Bytes> entries(79);
  entries[0] = WithEntryHeader(Scale());
  entries[1] = WithEntryHeader(March());
  entries[2] = WithEntryHeader(Lullaby());
  entries[3] = WithEntryHeader(Chords());
  entries[62] = WithEntryHeader(March());    // kept as XMI, not converted
  entries[78] = WithEntryHeader(Lullaby());  // kept as XMI, not converted
  WriteBytes(folder + "/MUSIC.LBX", MakeLbx(entries));
}
