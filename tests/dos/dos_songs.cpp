// Writes the songs the MS-DOS tests convert, from the benchmark corpus's own
// writer (bench/make_corpus.cpp, taken in whole so the songs are the same
// bytes): SONG_nnn.XMI for the corpus's converted songs, and Nnnnnn.XMI, songs
// of that many notes sounding at once. Names are 8.3 and upper case, as MS-DOS
// keeps them. Usage: dos_songs FOLDER [BUSY-NOTES ...]
#define main make_corpus_main
#include "../../bench/make_corpus.cpp"
#undef main

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dos_songs FOLDER [BUSY-NOTES ...]\n");
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    // The music archive's entries 62 and 78 stay XMI in the corpus: its songs leave them out.
    for (unsigned m = 0; m < 122; ++m)
      if (m != 62 && m != 78) WriteBytes((folder / (Numbered("SONG_", m, 3) + ".XMI")).string(), SongXmi(900000 + m));
    for (int i = 2; i < argc; ++i) {
      const unsigned notes = static_cast<unsigned>(std::stoul(argv[i]));
      WriteBytes((folder / (Numbered("N", notes, 5) + ".XMI")).string(), ManyNotesXmi(notes));
    }
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "dos_songs: %s\n", failure.what());
    return 1;
  }
}
