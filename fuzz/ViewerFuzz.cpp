// The viewer's C calls (web/api/Viewer.cpp) in the order the page's worker
// makes them (web/page/worker.js, viewer.js), over an archive of the input's
// bytes: open it and list it; each picture shown as the page shows an entry
// (its export, then its frames); every entry exported as the zip download
// gathers them (the list again, then each export but the pictures' just
// made); close. Each answer must be
// what the page reads: JSON it parses, a package whose JSON part describes its
// bytes exactly, a message where a call fails. Nothing may stay behind in the
// module's files once an entry's files are taken out and the archive is closed
// (the leak check sees the rest).
//
// The input's first byte is the name the archive is opened under, as the page
// passes a file's own name: odd, TERRAIN.LBX, whose first entry is the terrain;
// even, DATA.LBX. The rest is the archive.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "format/Picture.h"
#include "platform/Exception.h"

extern "C" {
const std::uint8_t* vm_result();
std::uint32_t vm_result_size();
int vm_open(const char* Name, std::uint8_t* Bytes, std::uint32_t Size);
void vm_close(int Archive);
int vm_list(int Archive);
int vm_export(int Archive, int Index);
int vm_frames(int Archive, int Index);
}

namespace {

[[noreturn]] void Fail(const char* what) { FuzzFinding("viewer fuzz", what); }
void Expect(bool holds, const char* what) { FuzzCheck(holds, "viewer fuzz", what); }

// A JSON value as JSON.parse would give it, for the little the checks ask of it.
struct TJson {
  enum class TType { Null, Bool, Number, String, Array, Object } Type = TType::Null;
  double Number = 0;
  std::string Text;
  std::vector<TJson> Items;
  std::vector<std::string> Names;  // an object's members: Names[i] is Items[i]'s

  const TJson& operator[](std::string_view key) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == key) return Items[i];
    Fail("a JSON object lacks a member the page reads");
  }
};

// The fuzzer learns nothing from the checks' own branches: they are not counted.
#if defined(__clang__)
#define NOT_COUNTED __attribute__((no_sanitize("coverage")))
#else
#define NOT_COUNTED
#endif

// A strict reader of JSON text (RFC 8259): any flaw aborts the run. The
// members named Unkept are read through but not kept (a picture's colours:
// 256 numbers the checks do not look at).
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text, std::string_view unkept = {}) : text_(text), unkept_(unkept) {}

  NOT_COUNTED TJson Document() {
    TJson value = Value(0);
    Space();
    Expect(at_ == text_.size(), "JSON text goes on after its value");
    return value;
  }

 private:
  std::string_view text_, unkept_;
  std::size_t at_ = 0;
  int unkeptDepth_ = -1;  // the depth of the member being read through, -1 when none

  NOT_COUNTED void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  NOT_COUNTED char Peek() {
    Space();
    Expect(at_ < text_.size(), "JSON text ends early");
    return text_[at_];
  }
  NOT_COUNTED bool Take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  NOT_COUNTED TJson Value(int depth) {
    Expect(depth < 16, "JSON nested deeper than the viewer's answers go");
    TJson value;
    const char c = Peek();
    if (c == '{') {
      value.Type = TJson::TType::Object;
      ++at_;
      if (Peek() == '}') return ++at_, value;
      do {
        Expect(Peek() == '"', "a JSON member's name is not a string");
        std::string name = String();
        Expect(Peek() == ':', "a JSON member lacks its colon");
        ++at_;
        const bool unkept = unkeptDepth_ < 0 && !unkept_.empty() && name == unkept_;
        if (unkept) unkeptDepth_ = depth;
        value.Names.push_back(std::move(name));
        value.Items.push_back(Value(depth + 1));
        if (unkept) unkeptDepth_ = -1;
      } while (Peek() == ',' && ++at_);
      Expect(Peek() == '}', "a JSON object is not closed");
      ++at_;
    } else if (c == '[') {
      value.Type = TJson::TType::Array;
      ++at_;
      if (Peek() == ']') return ++at_, value;
      do {
        TJson item = Value(depth + 1);
        if (unkeptDepth_ < 0) value.Items.push_back(std::move(item));
      } while (Peek() == ',' && ++at_);
      Expect(Peek() == ']', "a JSON array is not closed");
      ++at_;
    } else if (c == '"') {
      value.Type = TJson::TType::String;
      value.Text = String();
    } else if (Take("true") || Take("false")) {
      value.Type = TJson::TType::Bool;
    } else if (Take("null")) {
    } else {
      value.Type = TJson::TType::Number;
      value.Number = Number();
    }
    return value;
  }

  NOT_COUNTED std::string String() {
    ++at_;
    std::string out;
    for (;;) {
      Expect(at_ < text_.size(), "a JSON string is not closed");
      const char c = text_[at_++];
      if (c == '"') return out;
      Expect(static_cast<unsigned char>(c) >= 0x20, "a JSON string holds a control character");
      if (c != '\\') {
        // The run of plain characters up to the next quote or escape, at once.
        const std::size_t end = std::min(text_.find_first_of("\"\\", at_), text_.size());
        for (std::size_t i = at_; i < end; ++i)
          Expect(static_cast<unsigned char>(text_[i]) >= 0x20, "a JSON string holds a control character");
        out += c;
        out.append(text_.substr(at_, end - at_));
        at_ = end;
        continue;
      }
      Expect(at_ < text_.size(), "a JSON string ends in an escape");
      const char e = text_[at_++];
      if (e == 'u') {
        Expect(at_ + 4 <= text_.size(), "a JSON \\u escape is cut short");
        for (int i = 0; i < 4; ++i)
          Expect(std::isxdigit(static_cast<unsigned char>(text_[at_ + i])) != 0, "a JSON \\u escape is not hex");
        out += static_cast<char>(std::strtoul(std::string(text_.substr(at_, 4)).c_str(), nullptr, 16) & 0xFF);
        at_ += 4;
      } else {
        Expect(std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos, "a JSON escape is not one");
        out += e;
      }
    }
  }

  NOT_COUNTED double Number() {
    const std::size_t start = at_;
    Take("-");
    Expect(at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])), "a JSON value is not one");
    if (text_[at_] == '0') {
      ++at_;
    } else {
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    Expect(at_ == text_.size() || std::string_view(".eE").find(text_[at_]) == std::string_view::npos,
           "the viewer's numbers are whole");
    return std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
  }
};

std::string_view ResultText() { return {reinterpret_cast<const char*>(vm_result()), vm_result_size()}; }

// A failed call leaves its message for the page to show.
void ExpectMessage(const char* call) {
  if (vm_result_size() == 0) Fail(call);
}

// A package's JSON part; its bytes after it (Tail) are what it describes.
TJson Package(std::size_t& tail, std::string_view unkept = {}) {
  const std::string_view answer = ResultText();
  Expect(answer.size() >= 4, "a package shorter than its length");
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<std::uint8_t>(answer[i]);
  Expect(length <= answer.size() - 4, "a package's JSON part runs past its end");
  tail = answer.size() - 4 - length;
  return TJsonReader(answer.substr(4, length), unkept).Document();
}

std::size_t Whole(const TJson& value, const char* what) {
  Expect(value.Type == TJson::TType::Number && value.Number >= 0, what);
  return static_cast<std::size_t>(value.Number);
}

// The most pixels a picture's frames may hold together here: a header may
// claim thousands of frames of 65535 x 65535 pixels in a few bytes, which draw
// correctly but slowly, each frame once as a bitmap file and once for the page.
constexpr std::uint64_t MaxFramePixels = 64 * 64;

// A picture whose frames are larger is neither exported nor drawn here; nor
// is a terrain entry, whose sheet is 20430 x 90 pixels however few its tiles
// (a fifth of a second under the sanitizers: its tiles' reading is the terrain
// fuzzer's, its writing the tests').
bool TooLargeToDraw(std::span<const std::uint8_t> archive, const TJson& entry) {
  if (entry["kind"].Text == "terrain") return true;
  if (entry["kind"].Text != "picture") return false;
  const std::size_t offset = Whole(entry["offset"], "an entry's offset");
  if (offset >= archive.size()) return false;
  try {
    const TPicture picture = DecodePicture(archive.subspan(offset));
    return std::uint64_t{picture.Width} * picture.Height * std::max(picture.FrameCount, 1u) > MaxFramePixels;
  } catch (const Exception&) {
    return false;  // the viewer's own calls say why
  }
}

// The export of one entry: its files, each one the list planned, then none of
// them left among the module's files.
void Export(int archive, int index, const TJson& entry) {
  if (!vm_export(archive, index)) return ExpectMessage("vm_export failed without a message");
  std::size_t tail = 0;
  const TJson head = Package(tail);
  Expect(head["error"].Type == TJson::TType::String, "an export's error is not a string");
  const TJson& files = head["files"];
  Expect(files.Type == TJson::TType::Array, "an export's files are not a list");
  std::size_t total = 0;
  for (const TJson& file : files.Items) {
    Expect(file.Type == TJson::TType::Array && file.Items.size() == 2 && file.Items[0].Type == TJson::TType::String,
           "an exported file is not [name, size]");
    total += Whole(file.Items[1], "an exported file's size");
    bool planned = false;
    for (const TJson& plan : entry["files"].Items) planned = planned || plan.Items[0].Text == file.Items[0].Text;
    Expect(planned, "an export hands out a file the list did not plan");
  }
  Expect(total == tail, "an export's bytes are not the sizes its files add up to");
  for (const TJson& plan : entry["files"].Items)
    Expect(!MemoryFiles::Find(plan.Items[0].Text), "an entry's file stays in the module's memory after its export");
  Expect(!MemoryFiles::Find("/scratch/Temp.xmi"), "a song's scratch file stays in the module's memory");
}

void Frames(int archive, int index) {
  if (!vm_frames(archive, index)) return ExpectMessage("vm_frames failed without a message");
  std::size_t tail = 0;
  const TJson head = Package(tail, "colors");
  const std::size_t width = Whole(head["width"], "a picture's width"),
                    height = Whole(head["height"], "a picture's height"),
                    frames = Whole(head["frames"], "a picture's frame count");
  Expect(head["colors"].Type == TJson::TType::Array, "a picture's colours are not a list");
  Expect(tail == 4 * width * height * frames, "a picture's frames are not width x height x 4 bytes each");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string name = (data[0] & 1) ? "TERRAIN.LBX" : "DATA.LBX";
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  // The page's bytes come from malloc, and vm_open frees them.
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(input.size(), 1)));
  if (!input.empty()) std::memcpy(bytes, input.data(), input.size());
  const int archive = vm_open(name.c_str(), bytes, static_cast<std::uint32_t>(input.size()));
  const std::string path = "/archives/" + std::to_string(archive) + "/" + name;
  if (archive == 0) {
    ExpectMessage("vm_open failed without a message");
    Expect(!MemoryFiles::Find(path), "a refused archive stays in the module's memory");
    return 0;
  }
  Expect(archive > 0 && vm_result_size() == 0, "vm_open's answer is not a number and an empty result");

  Expect(vm_list(archive) == 1, "an open archive is not listed");
  const TJson entries = TJsonReader(ResultText()).Document();
  Expect(entries.Type == TJson::TType::Array, "the list is not a JSON array");
  std::vector<bool> drawn;
  for (const TJson& entry : entries.Items) {
    Expect(entry.Type == TJson::TType::Object, "an entry of the list is not an object");
    for (const char* key : {"listed", "kind", "name", "error"})
      Expect(entry[key].Type == TJson::TType::String, "an entry's words are not strings");
    Whole(entry["size"], "an entry's size");
    Expect(entry["files"].Type == TJson::TType::Array, "an entry's files are not a list");
    for (const TJson& file : entry["files"].Items)
      Expect(file.Type == TJson::TType::Array && file.Items.size() == 4 && file.Items[0].Type == TJson::TType::String &&
                 file.Items[1].Type == TJson::TType::String && file.Items[2].Type == TJson::TType::String &&
                 file.Items[3].Type == TJson::TType::Number,
             "a planned file is not [name, format, role, piece]");
    drawn.push_back(!TooLargeToDraw(input, entry));
  }

  // The pictures as the page shows them; the other kinds' views read the export alone.
  for (std::size_t i = 0; i < entries.Items.size(); ++i) {
    if (!drawn[i] || entries.Items[i]["kind"].Text != "picture") continue;
    Export(archive, static_cast<int>(i), entries.Items[i]);
    Frames(archive, static_cast<int>(i));
  }
  // The zip download: every entry's files (a picture's again as for its view,
  // and the list again: the same calls, not repeated here).
  for (std::size_t i = 0; i < entries.Items.size(); ++i)
    if (drawn[i] && entries.Items[i]["kind"].Text != "picture") Export(archive, static_cast<int>(i), entries.Items[i]);
  // Calls for entries that are not there fail with a message.
  Expect(vm_export(archive, static_cast<int>(entries.Items.size())) == 0, "an entry past the last exported");
  ExpectMessage("vm_export of no entry failed without a message");

  vm_close(archive);
  Expect(!MemoryFiles::Find(path), "a closed archive stays in the module's memory");
  Expect(vm_list(archive) == 0, "a closed archive is still listed");
  return 0;
}
