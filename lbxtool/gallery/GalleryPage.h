// The gallery: one static page that shows the entries of several archives, with
// the files extract wrote beside it. No script at all and nothing from the
// network; the page's Content-Security-Policy allows only the page's own folder
// (and a script of its own, should one be added).
//
// Text from the archives is shown as text, never read as markup: archive names,
// table records and the text blocks of sounds are escaped. Bytes of game data
// above 127 (and the control bytes) show as the code page 437 characters they
// stood for on the game's screens; archive names, which come from the file
// system, show as UTF-8 where they are valid UTF-8 and by code page 437 where
// not. Links are percent-encoded file names in the page's folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/Sink.h"

struct TGallerySoundPart {
  bool Text = false;
  std::string Audio;         // a sound part's WAV file
  std::string Bytes;         // a text part's bytes
};

// One entry: which of the fields are used follows from its kind.
struct TGalleryEntry {
  std::int32_t Index = 0;
  std::string Kind;                       // "picture", "terrain", "table", "sound", "music", "data"
  std::vector<std::string> Facts;         // short lines: "48 x 32 pixels", "8 frames" ...
  std::string Error;                      // why the entry could not be shown ("" when it could)
  std::vector<std::string> Files;         // every file the entry became, linked at the card's foot

  unsigned Width = 0, Height = 0;         // picture and terrain sheet pixels
  std::string Animation;                  // picture: the GIF
  std::vector<std::string> Frames;        // picture: the frame files
  std::string Sheet, SheetData;           // picture: the sprite sheet and its JSON

  std::string TerrainSheet;               // terrain: the sheet with the tile numbers
  std::vector<std::string> Tiles;         // terrain: tile files, tile i at i

  std::vector<std::string> Records;       // table: the records' bytes
  std::size_t RecordCount = 0;            // table: all records, also those not in Records
  std::string Listing;                    // table: the listing file

  std::vector<TGallerySoundPart> Sound;   // sound: its blocks in order

  std::string SongAudio;                  // music: the rendered audio ("" when not rendered)
  std::string Midi;                       // music: the MIDI (or XMI) file
};

struct TGalleryArchive {
  std::string Name;                       // as the user named it, without a folder
  std::vector<TGalleryEntry> Entries;
  std::string Error;                      // why it could not be read ("" when it could)
};

// The name of the page's style sheet, written beside it.
inline const std::string GalleryStyleName = "gallery.css";

void WriteGalleryPage(TSink& Sink, std::span<const TGalleryArchive> Archives);
void WriteGalleryStyle(TSink& Sink);

// Bytes as HTML text: & < > " ' escaped, bytes above 127 and control bytes as
// code page 437 characters. With LineBreaks, LF, CR LF and CR are kept as line
// breaks and TAB as a tab.
std::string HtmlFromCodePage437(std::string_view Bytes, bool LineBreaks = false);
// A file-system name as HTML text: UTF-8 where it is valid UTF-8, code page 437
// where not; escaped as above, control bytes as code page 437 characters.
std::string HtmlFromName(std::string_view Name);
// A file name in the page's folder as a relative URL, for an attribute value:
// every byte but letters, digits and - . _ ~ percent-encoded.
std::string UrlOfFile(std::string_view FileName);
