// The gallery page's text: names and records shown as written, never as markup;
// links that point at the file of that name and nowhere else.
#include <gtest/gtest.h>

#include "gallery/GalleryPage.h"

namespace {

TEST(GalleryText, BytesOfGameDataShowAsCodePage437Text) {
  struct {
    std::string bytes;
    std::string html;
  } cases[] = {
      {"plain text", "plain text"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"A & B \"quoted\" 'too'", "A &amp; B &quot;quoted&quot; &#39;too&#39;"},
      {"\x80\x81\xE1\xFE\xFF", "\xC3\x87\xC3\xBC\xC3\x9F\xE2\x96\xA0\xC2\xA0"},  // Ç ü ß ■ no-break space
      {std::string("\x01\x1F\x7F\x00", 4), "\xE2\x98\xBA\xE2\x96\xBC\xE2\x8C\x82\xE2\x90\x80"},  // ☺ ▼ ⌂ ␀
      {"\xC3\xA9", "\xE2\x94\x9C\xE2\x8C\x90"},  // UTF-8 bytes of game data are still code page 437: ├ ⌐
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlFromCodePage437(c.bytes), c.html) << c.bytes;
  EXPECT_EQ(HtmlFromCodePage437("one\r\ntwo\rthree\nfour\tfive", true), "one\ntwo\nthree\nfour\tfive");
  EXPECT_EQ(HtmlFromCodePage437("a\r\nb"), "a\xE2\x99\xAA\xE2\x97\x99" "b");  // ♪ ◙ in one line
}

TEST(GalleryText, NamesShowAsUtf8WhereTheyAreAndByCodePage437WhereNot) {
  EXPECT_EQ(HtmlFromName("<img src=x onerror=alert(1)>.LBX"), "&lt;img src=x onerror=alert(1)&gt;.LBX");
  EXPECT_EQ(HtmlFromName("M\xC3\x9CSIK.LBX"), "M\xC3\x9CSIK.LBX");                    // MÜSIK, valid UTF-8
  EXPECT_EQ(HtmlFromName("M\x9A" "SIK.LBX"), "M\xC3\x9CSIK.LBX");                     // Ü by code page 437
  EXPECT_EQ(HtmlFromName("A\nB"), "A\xE2\x97\x99" "B");                              // a line break shown, not kept
  EXPECT_EQ(HtmlFromName("\xED\xA0\x80.LBX"), "\xCF\x86\xC3\xA1\xC3\x87.LBX");      // a surrogate is not UTF-8
}

TEST(GalleryText, LinksArePercentEncodedFileNames) {
  EXPECT_EQ(UrlOfFile("PICTURES_000.gif"), "PICTURES_000.gif");
  EXPECT_EQ(UrlOfFile("<img src=x>_000.gif"), "%3Cimg%20src%3Dx%3E_000.gif");
  EXPECT_EQ(UrlOfFile("a\"b'c#d?e%f:g/h"), "a%22b%27c%23d%3Fe%25f%3Ag%2Fh");
  EXPECT_EQ(UrlOfFile("javascript:alert(1)"), "javascript%3Aalert%281%29");
  EXPECT_EQ(UrlOfFile("\xFF.LBX"), "%FF.LBX");
}

TEST(GalleryPage, HostileNamesAndRecordsNeverBecomeMarkup) {
  TGalleryArchive archive;
  archive.Name = "<img src=x onerror=alert(1)>.LBX";
  TGalleryEntry table;
  table.Kind = "table";
  table.Records = {"<script>alert(1)</script>", std::string("\"'&\x80\x00tail", 9)};
  table.RecordCount = 2;
  TGalleryEntry picture;
  picture.Index = 1;
  picture.Kind = "picture";
  picture.Animation = "<img src=x onerror=alert(1)>_001.gif";
  picture.Frames = {"<img src=x onerror=alert(1)>_001_000.png"};
  TGalleryEntry sound;
  sound.Index = 2;
  sound.Kind = "sound";
  sound.Sound = {{true, "", "</pre><b>bold</b>"}, {false, "x\".wav", ""}};
  archive.Entries = {table, picture, sound};
  TMemorySink sink;
  WriteGalleryPage(sink, std::span<const TGalleryArchive>(&archive, 1));
  const std::string page(sink.Data.begin(), sink.Data.end());
  for (const char* markup : {"<img src=x", "<script", "</pre><b>", "x\".wav", "onerror=alert(1)>"})
    EXPECT_EQ(page.find(markup), std::string::npos) << markup;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&quot;&#39;&amp;\xC3\x87</td>"), std::string::npos);  // the text stops at the zero byte
  EXPECT_NE(page.find("alt=\"&lt;img src=x onerror=alert(1)&gt;.LBX, entry 1, all 1 frames animated\""),
            std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self';"),
            std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find(" style="), std::string::npos);  // no inline style for the policy to refuse
}

}  // namespace
