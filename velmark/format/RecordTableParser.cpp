/*
 * Turns the text listing of a record table back into the table's bytes in a single forward pass.
 * The first line gives the record count and size, and these decide how many records, and how many
 * bytes in each, the rest of the text must supply. The helpers share one cursor and one line
 * counter, so they must be called in the order the listing is written. Text that does not fit
 * stops the parse with an exception naming the file and line.
 */
#include "format/RecordTableParser.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "format/RecordTable.h"
#include "platform/Exception.h"

namespace {

class TListingParser {
 public:
  TListingParser(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  std::vector<std::uint8_t> Parse() {
    Expect("File contains ");
    const unsigned long count = Number(65535, "record count");
    Expect(" records each ");
    const unsigned long size = Number(MaxRecordSize, "record size");
    Expect(" bytes");
    EndOfLine();
    std::vector<std::uint8_t> table{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                    static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
    // The header alone cannot force a huge allocation: 65535 records of 2000 bytes would ask for
    // about 131 MB, but each byte needs two digits of text, so half the text's length is enough.
    table.reserve(4 + std::min<std::size_t>(count * size, text_.size() / 2));
    for (unsigned long i = 0; i < count; ++i) {
      if (at_ == text_.size()) Fail("the listing ends before record " + std::to_string(i));
      Expect("Record ");
      // Indexes start at 0, so the last of at most 65535 records is 65534. Leading zeros do not
      // matter: "007" reads as 7.
      const unsigned long index = Number(65534, "record index");
      if (index != i) Fail("record " + std::to_string(index) + " where record " + std::to_string(i) + " belongs");
      Expect(": ");
      const std::size_t first = table.size();
      for (unsigned long b = 0; b < size; ++b) {
        // Checked before the comma so that a short record is reported with its byte count, not as
        // a missing ",".
        if (b > 0 && Peek() == ':')
          Fail("record " + std::to_string(i) + " has only " + std::to_string(b) + " bytes, not " +
               std::to_string(size));
        if (b > 0) Expect(",");
        table.push_back(static_cast<std::uint8_t>(Hex() * 16 + Hex()));
      }
      if (Peek() == ',' || IsHexDigit(Peek()))
        Fail("record " + std::to_string(i) + " has more than " + std::to_string(size) + " bytes");
      Expect(":");
      SkipCharacters(std::span<const std::uint8_t>(table.data() + first, size));
    }
    while (Peek() == '\r' || Peek() == '\n') EndOfLine();  // blank lines an editor may add at the end
    if (at_ != text_.size())
      Fail("text behind the last of the " + std::to_string(count) + " records the first line announces");
    return table;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw Exception(name_ + " line " + std::to_string(line_) + ": " + why);
  }
  // Yields a zero character at the end, which lets callers compare without a bounds check. A real
  // zero byte in the text looks the same, so tests for the end compare at_ with the size instead.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  }

  void Expect(const char* literal) {
    const std::size_t length = std::strlen(literal);
    // A literal cut off by the end of the text compares unequal and fails too. The cursor moves
    // after a match, so it cannot pass the end.
    if (text_.compare(at_, length, literal) != 0) Fail("expected \"" + std::string(literal) + "\"");
    at_ += length;
  }

  unsigned long Number(unsigned long largest, const char* what) {
    const std::size_t start = at_;
    unsigned long value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
      // Tested after each digit, so the value cannot overflow however long the digit run is: with
      // a limit of 65535 it never gets beyond 655359.
      if (value > largest) Fail(std::string("the ") + what + " is larger than " + std::to_string(largest));
    }
    if (at_ == start) Fail(std::string("expected the ") + what);
    return value;
  }

  unsigned Hex() {
    const char c = Peek();
    if (!IsHexDigit(c)) Fail("expected two hexadecimal digits for each byte of the record");
    ++at_;
    // Setting bit 0x20 turns an upper-case letter into its lower-case form: 'B' becomes 'b' and
    // gives 11.
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
  }

  // Takes CR LF, LF alone or the end of the text. The line counter rises on LF only.
  void EndOfLine() {
    if (Peek() == '\r') ++at_;
    if (at_ == text_.size()) return;
    if (Peek() != '\n') Fail("unexpected text at the end of the line");
    ++at_;
    ++line_;
  }

  // The character column: " " and the record's bytes up to its first zero, as
  // the listing writes them; anything else up to the end of the line when it was edited.
  void SkipCharacters(std::span<const std::uint8_t> record) {
    std::size_t length = 0;
    while (length < record.size() && record[length] != 0) ++length;
    const std::string shown = " " + std::string(reinterpret_cast<const char*>(record.data()), length);
    // The unedited form is tried first because the column may hold line breaks, and only the
    // record's bytes tell where it really ends. For the bytes 41 0A 42 the column is " A", a line
    // break and "B"; stopping at the first LF would leave "B" to be read as the next record.
    if (text_.compare(at_, shown.size(), shown) == 0) {
      const std::size_t behind = at_ + shown.size();
      if (behind == text_.size() || text_[behind] == '\n' || text_.compare(behind, 2, "\r\n") == 0) {
        // Line breaks inside the column count as well, so later messages name the line an editor
        // shows.
        for (char c : shown) line_ += c == '\n' ? 1 : 0;
        at_ = behind;
        EndOfLine();
        return;
      }
    }
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    if (at_ < text_.size()) {
      ++at_;
      ++line_;
    }
  }

  const std::string& text_;
  const std::string& name_;
  std::size_t at_ = 0;
  unsigned long line_ = 1;
};

}  // namespace

std::vector<std::uint8_t> ParseRecordListing(const std::string& Text, const std::string& Name) {
  return TListingParser(Text, Name).Parse();
}
