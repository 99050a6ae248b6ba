// The synthesizer in a build without libfluidsynth (VELMARK_MEDIA off): it says
// so, and the option that needs it is refused.
#include "views/SongAudio.h"
#include "platform/Exception.h"

bool SongAudioAvailable() { return false; }

void RenderSongAudio(TSink&, std::span<const std::uint8_t>, const std::string&, const std::string& Name) {
  throw Exception("Cannot render " + Name + " as audio: this lbxtool was built without a synthesizer");
}

void CheckSoundFont(const std::string&) {}
