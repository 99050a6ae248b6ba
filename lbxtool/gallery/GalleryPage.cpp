/*
 * Builds the whole gallery page in memory as one HTML string and passes it to a sink in a single
 * write. WriteGalleryPage lays down the head, the archive links and one section per archive; Card
 * writes an entry and chooses a body function by the text in Kind. They all append to the same
 * TPage, so the order of calls is the order of the markup. Text that comes from an archive has to
 * go in through Name, Url or HtmlFromCodePage437, because the stream operator copies its argument
 * as it is. The style sheet at the end relies on the class names used in the markup.
 */
#include "gallery/GalleryPage.h"

#include <numeric>

namespace {

// With default-src 'none' a browser loads only the kinds of resource named after it. Inline style
// attributes and inline scripts are refused too, so looks must come from classes in the style
// sheet. The text lands in a double-quoted attribute and so may hold single quotes only.
const char* const PagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; media-src 'self'; "
    "base-uri 'none'; form-action 'none'";

// The page as it grows: text, attributes and links, each escaped on the way in.
class TPage {
 public:
  // Appends without escaping: pass only fixed markup, digits, or text that is already escaped.
  // Returning the page lets calls be chained.
  TPage& operator<<(std::string_view markup) {
    html_.append(markup);
    return *this;
  }
  TPage& Number(std::uint64_t n) {
    html_ += std::to_string(n);
    return *this;
  }
  // A file-system name, shown as text or put into an attribute.
  TPage& Name(std::string_view name) {
    // Quotes are escaped along with & < and >, so the result fits both between tags and inside a
    // double-quoted attribute.
    html_ += HtmlFromName(name);
    return *this;
  }
  // Takes a bare file name, not a path: a slash would come out as %2F and no longer part folders.
  // "A 1.bmp" becomes "A%201.bmp".
  TPage& Url(std::string_view file) {
    html_ += UrlOfFile(file);
    return *this;
  }
  const std::string& Html() const { return html_; }

 private:
  std::string html_;
};

// "NAME, entry 5": the words every label and alt text of an entry starts with.
std::string EntryLabel(const TGalleryArchive& archive, const TGalleryEntry& entry) {
  // The result is not escaped yet, so callers hand it on through Name. The number is the entry's
  // own Index, not its place in the vector.
  return archive.Name + ", entry " + std::to_string(entry.Index);
}

// Text and label must arrive unescaped, since Name escapes them here; an "&amp;" passed in would
// show as "&amp;" on the page. Without a label the visible text alone names the link, which is
// enough for a file name but not for a frame link that just reads "3".
void Link(TPage& page, const std::string& file, std::string_view text, const std::string& label = "") {
  page << "<a href=\"";
  page.Url(file) << "\"";
  if (!label.empty()) {
    page << " aria-label=\"";
    page.Name(label) << "\"";
  }
  page << ">";
  page.Name(text) << "</a>";
}

void Image(TPage& page, const std::string& file, const std::string& alt, unsigned width, unsigned height) {
  page << "<img src=\"";
  page.Url(file) << "\" alt=\"";
  page.Name(alt) << "\"";
  // Both sizes must be known before either is written. They let the browser keep the right space
  // free while the lazy image has not loaded; a caller without sizes passes 0, 0.
  if (width > 0 && height > 0) page << " width=\"" << std::to_string(width) << "\" height=\"" << std::to_string(height) << "\"";
  page << " loading=\"lazy\" decoding=\"async\">";
}

void Audio(TPage& page, const std::string& file, const std::string& label) {
  // Asks the browser for the length and format only, so a page with many sounds need not fetch all
  // their samples at once.
  page << "<audio controls preload=\"metadata\" src=\"";
  page.Url(file) << "\" aria-label=\"";
  page.Name(label) << "\"></audio>";
}

// Each part depends on its own field, so a picture that was only partly converted shows what it
// has, and one with no files adds nothing.
void PictureBody(TPage& page, const TGalleryArchive& archive, const TGalleryEntry& entry) {
  const std::string label = EntryLabel(archive, entry);
  if (!entry.Animation.empty()) {
    page << "<figure class=\"art\">";
    Image(page, entry.Animation, label + ", all " + std::to_string(entry.Frames.size()) + " frames animated",
          entry.Width, entry.Height);
    page << "</figure>";
  }
  if (!entry.Frames.empty()) {
    page << "<p class=\"links\">Frames: ";
    for (std::size_t i = 0; i < entry.Frames.size(); ++i) {
      // Frames are numbered from 0 by their place in the vector; the label repeats archive and
      // entry because a bare number says little to a screen reader.
      Link(page, entry.Frames[i], std::to_string(i), label + ", frame " + std::to_string(i));
      page << " ";
    }
    page << "</p>";
  }
  if (!entry.Sheet.empty()) {
    page << "<p class=\"links\">";
    Link(page, entry.Sheet, "Sprite sheet", label + ", sprite sheet");
    if (!entry.SheetData.empty()) {
      page << " · ";
      Link(page, entry.SheetData, "frame data (JSON)", label + ", sprite sheet frame data");
    }
    page << "</p>";
  }
}

void TerrainBody(TPage& page, const TGalleryArchive& archive, const TGalleryEntry& entry) {
  const std::string label = EntryLabel(archive, entry);
  if (!entry.TerrainSheet.empty()) {
    // The tabindex makes the box reachable by keyboard, so that a sheet larger than the box can be
    // scrolled without a mouse; a focusable region needs the label to be announced.
    page << "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"";
    page.Name(label + ", terrain sheet") << "\">";
    Image(page, entry.TerrainSheet, label + ", terrain sheet, every tile with its number", entry.Width, entry.Height);
    page << "</div>";
  }
  if (!entry.Tiles.empty()) {
    // The tiles sit in a closed details element, which keeps the card short until the reader opens
    // it.
    page << "<details><summary>The " << std::to_string(entry.Tiles.size()) << " tiles one by one</summary><ol class=\"tiles\">";
    for (std::size_t i = 0; i < entry.Tiles.size(); ++i) {
      page << "<li><figure>";
      Image(page, entry.Tiles[i], label + ", tile " + std::to_string(i), 0, 0);
      page << "<figcaption>" << std::to_string(i) << "</figcaption></figure></li>";
    }
    page << "</ol></details>";
  }
}

// Writes a table even when there are no rows, so Card calls it only for entries with Records.
void TableBody(TPage& page, const TGalleryArchive& archive, const TGalleryEntry& entry) {
  static const char Hex[] = "0123456789ABCDEF";
  page << "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"";
  page.Name(EntryLabel(archive, entry) + ", records") << "\"><table><caption>";
  // Records may hold just the leading part of the table. With 200 records held and a RecordCount
  // of 500 the caption reads "The first 200 of 500 records".
  if (entry.Records.size() < entry.RecordCount)
    page << "The first " << std::to_string(entry.Records.size()) << " of " << std::to_string(entry.RecordCount)
         << " records";
  else
    page << "All " << std::to_string(entry.RecordCount) << " records";
  page << "</caption><thead><tr><th scope=\"col\">Record</th><th scope=\"col\">Bytes (hexadecimal)</th>"
          "<th scope=\"col\">Text</th></tr></thead><tbody>";
  for (std::size_t r = 0; r < entry.Records.size(); ++r) {
    const std::string& record = entry.Records[r];
    page << "<tr><th scope=\"row\">" << std::to_string(r) << "</th><td class=\"hex\">";
    std::string hex;
    for (std::size_t i = 0; i < record.size(); ++i) {
      // The cast comes first because char may be signed: a byte such as 0xB5 would otherwise be
      // negative and index before the start of Hex. As unsigned it gives 11 and 5, hence "B5".
      const auto b = static_cast<std::uint8_t>(record[i]);
      if (i > 0) hex += ' ';
      hex += Hex[b >> 4];
      hex += Hex[b & 15];
    }
    page << hex << "</td><td class=\"text\">";
    // The text column stops at the first NUL, while the hex column still shows every byte. When
    // there is no NUL, find returns npos and substr takes the whole record. Line breaks are not
    // kept here, so a 0x0A shows as a symbol and the row stays on one line.
    page << HtmlFromCodePage437(std::string_view(record).substr(0, record.find('\0'))) << "</td></tr>";
  }
  page << "</tbody></table></div>";
}

void SoundBody(TPage& page, const TGalleryArchive& archive, const TGalleryEntry& entry) {
  const std::string label = EntryLabel(archive, entry);
  page << "<ol class=\"parts\">";
  // Counts sound parts only, while the list's own numbers count text parts too. For sound, text,
  // sound the labels say sound 0 and sound 1, at list places 1 and 3.
  unsigned sound = 0;
  for (const TGallerySoundPart& part : entry.Sound) {
    page << "<li>";
    if (part.Text) {
      // The text keeps its line breaks and tabs because pre shows them as they are.
      page << "<pre>" << HtmlFromCodePage437(part.Bytes, true) << "</pre>";
    } else {
      // The counter moves on after this label is made, so the link below subtracts 1 to name the
      // same sound.
      Audio(page, part.Audio, label + ", sound " + std::to_string(sound++));
      page << " ";
      Link(page, part.Audio, "WAV file", label + ", WAV file of sound " + std::to_string(sound - 1));
    }
    page << "</li>";
  }
  page << "</ol>";
}

void SongBody(TPage& page, const TGalleryArchive& archive, const TGalleryEntry& entry) {
  const std::string label = EntryLabel(archive, entry);
  // Audio and song file are independent: a song that was not rendered still gets its link.
  if (!entry.SongAudio.empty()) Audio(page, entry.SongAudio, label + ", song");
  if (!entry.Midi.empty()) {
    page << "<p class=\"links\">";
    // The wording follows the end of the file name, compared in lower case; any other ending is
    // called a MIDI file.
    Link(page, entry.Midi, entry.Midi.ends_with(".xmi") ? "XMI file" : "MIDI file",
         label + (entry.Midi.ends_with(".xmi") ? ", XMI file" : ", MIDI file"));
    page << "</p>";
  }
}

void Card(TPage& page, const TGalleryArchive& archive, std::size_t archiveNumber, const TGalleryEntry& entry) {
  // The id joins the archive's number, counted from 1, with the entry's Index: entry 5 of the
  // second archive is "a2-e5". It stays unique on the page as long as no Index repeats within an
  // archive, and it needs no escaping.
  const std::string id = "a" + std::to_string(archiveNumber) + "-e" + std::to_string(entry.Index);
  page << "<article class=\"card\" aria-labelledby=\"" << id << "\"><h3 id=\"" << id << "\">Entry "
       << std::to_string(entry.Index) << " <span class=\"kind\">";
  page.Name(entry.Kind) << "</span></h3>";
  if (!entry.Facts.empty()) {
    page << "<ul class=\"facts\">";
    for (const std::string& fact : entry.Facts) {
      page << "<li>";
      page.Name(fact) << "</li>";
    }
    page << "</ul>";
  }
  // An error does not end the card: the body and the file links below still show whatever was
  // filled in.
  if (!entry.Error.empty()) {
    page << "<p class=\"error\">";
    page.Name(entry.Error) << "</p>";
  }
  // A kind without a branch here, such as "data", gets no body, just its facts, error and files. A
  // new kind needs its own branch.
  if (entry.Kind == "picture") PictureBody(page, archive, entry);
  else if (entry.Kind == "terrain") TerrainBody(page, archive, entry);
  else if (entry.Kind == "table" && !entry.Records.empty()) TableBody(page, archive, entry);
  else if (entry.Kind == "sound") SoundBody(page, archive, entry);
  else if (entry.Kind == "music") SongBody(page, archive, entry);
  if (!entry.Files.empty()) {
    page << "<p class=\"links\">Files: ";
    for (const std::string& file : entry.Files) {
      Link(page, file, file);
      page << " ";
    }
    page << "</p>";
  }
  page << "</article>";
}

}  // namespace

void WriteGalleryPage(TSink& Sink, std::span<const TGalleryArchive> Archives) {
  TPage page;
  // The start value is a std::size_t because accumulate sums in the type of that value; a plain 0
  // would add up in int.
  const std::size_t entries = std::accumulate(Archives.begin(), Archives.end(), std::size_t{0},
                                              [](std::size_t n, const TGalleryArchive& a) { return n + a.Entries.size(); });
  // The policy stands before the style sheet link because a policy in a meta element governs only
  // what follows it.
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"" << PagePolicy << "\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       << "<title>Archive gallery</title>\n<link rel=\"stylesheet\" href=\"" << GalleryStyleName << "\">\n"
       << "</head>\n<body>\n<header>\n<h1>Archive gallery</h1>\n<p>";
  page.Number(Archives.size()) << (Archives.size() == 1 ? " archive, " : " archives, ");
  page.Number(entries) << (entries == 1 ? " entry" : " entries") << "</p>\n<nav aria-label=\"Archives\"><ul>";
  // Links go by position, counted from 1 to match the section ids below, so two archives of the
  // same name still lead to different sections.
  for (std::size_t a = 0; a < Archives.size(); ++a) {
    page << "<li><a href=\"#a" << std::to_string(a + 1) << "\">";
    page.Name(Archives[a].Name) << "</a></li>";
  }
  page << "</ul></nav>\n</header>\n<main>\n";
  for (std::size_t a = 0; a < Archives.size(); ++a) {
    const TGalleryArchive& archive = Archives[a];
    const std::string id = "a" + std::to_string(a + 1);
    page << "<section id=\"" << id << "\" aria-labelledby=\"" << id << "-title\">\n<h2 id=\"" << id << "-title\">";
    page.Name(archive.Name) << "</h2>\n";
    // An archive that could not be read keeps its section, so its link in the navigation has a
    // target and the reason is shown there.
    if (!archive.Error.empty()) {
      page << "<p class=\"error\">";
      page.Name(archive.Error) << "</p>\n";
    }
    page << "<div class=\"cards\">\n";
    for (const TGalleryEntry& entry : archive.Entries) {
      Card(page, archive, a + 1, entry);
      page << "\n";
    }
    page << "</div>\n</section>\n";
  }
  page << "</main>\n</body>\n</html>\n";
  // The sink is first touched here; an exception while the page is being built leaves it
  // unwritten.
  Sink.Write(page.Html());
}

// The output has to be stored under GalleryStyleName, the name the page links to.
void WriteGalleryStyle(TSink& Sink) {
  // The inner min() lets a column shrink on narrow screens: at 15rem of width the card is 15rem
  // wide, not 18rem. The min-width of 0 on .card lets wide tables scroll inside .scroll and not
  // stretch the grid. Images in .scroll drop the width limit, so terrain sheets keep their full
  // size and scroll.
  Sink.Write(std::string(R"(/* The gallery's look: cards in a grid that fits any width. */
:root { color-scheme: light; font-family: system-ui, sans-serif; line-height: 1.4; }
body { margin: 0; background: #f4f4f6; color: #1c1c22; }
header, main { max-width: 90rem; margin: 0 auto; padding: 0 1rem; }
h1 { margin: 1rem 0 .25rem; font-size: 1.6rem; }
h2 { margin: 2rem 0 .75rem; font-size: 1.3rem; overflow-wrap: anywhere; }
h3 { margin: 0 0 .5rem; font-size: 1rem; }
nav ul { display: flex; flex-wrap: wrap; gap: .25rem 1rem; padding: 0; list-style: none; }
a { color: #1a4fa0; }
a:focus-visible, .scroll:focus-visible, summary:focus-visible, audio:focus-visible { outline: 3px solid #b3261e; outline-offset: 2px; }
.cards { display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(min(100%, 18rem), 1fr)); }
.card { background: #fff; border: 1px solid #c9c9d1; border-radius: .5rem; padding: .75rem; min-width: 0; }
.kind { font-weight: normal; color: #4a4a55; margin-left: .5rem; }
.facts { margin: 0 0 .5rem; padding-left: 1.2rem; font-size: .9rem; }
.error { color: #a01818; overflow-wrap: anywhere; }
figure { margin: 0; }
.art { background: repeating-conic-gradient(#ddd 0 25%, #fff 0 50%) 0 0 / 16px 16px; padding: .5rem; text-align: center; }
img { max-width: 100%; height: auto; image-rendering: pixelated; }
.art img { min-width: min(100%, 8rem); }
.scroll { overflow: auto; max-height: 24rem; max-width: 100%; border: 1px solid #c9c9d1; }
.scroll img { max-width: none; }
.tiles { display: flex; flex-wrap: wrap; gap: .5rem; padding: 0; list-style: none; }
.tiles figcaption { text-align: center; font-size: .8rem; }
table { border-collapse: collapse; font-size: .8rem; }
caption { text-align: left; padding: .25rem; }
th, td { border: 1px solid #c9c9d1; padding: .1rem .3rem; vertical-align: top; text-align: left; }
.hex { font-family: ui-monospace, monospace; min-width: min(12rem, 36vw); }
.text { font-family: ui-monospace, monospace; white-space: pre; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; background: #f4f4f6; padding: .25rem; margin: .25rem 0; }
.parts { padding-left: 1.2rem; }
audio { width: 100%; max-width: 24rem; }
.links { overflow-wrap: anywhere; font-size: .9rem; }
.links a { display: inline-block; min-width: 1.5rem; padding: .1rem; }
)"));
}
