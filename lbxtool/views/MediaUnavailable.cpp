// The GIF writer and the synthesizer in a build without giflib and libfluidsynth
// (VELMARK_MEDIA off): they say so, and the options that need them are refused.
#include "views/PictureGif.h"
#include "views/SongAudio.h"
#include "platform/Exception.h"

bool PictureGifAvailable() { return false; }
bool SongAudioAvailable() { return false; }

struct TPictureGifWriter::TState {};

TPictureGifWriter::TPictureGifWriter(TSink&, const TPicture&, const TPictureColors&, const std::string& Name,
                                     unsigned) {
  throw Exception("Cannot write the GIF of " + Name + ": this lbxtool was built without GIF support");
}
TPictureGifWriter::~TPictureGifWriter() = default;
void TPictureGifWriter::Frame(const TPictureCanvas&) {}
void TPictureGifWriter::Close() {}

void WritePictureGif(TSink&, std::span<const std::uint8_t>, const std::string& Name, unsigned) {
  throw Exception("Cannot write the GIF of " + Name + ": this lbxtool was built without GIF support");
}

void RenderSongAudio(TSink&, std::span<const std::uint8_t>, const std::string&, const std::string& Name) {
  throw Exception("Cannot render " + Name + " as audio: this lbxtool was built without a synthesizer");
}

void CheckSoundFont(const std::string&) {}
