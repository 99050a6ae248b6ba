/*
 * Joins the lines in memory first, then writes them to the file.
 */
#include "StringList.h"

#include "Streams.h"

std::string TStringList::Text() const {
  std::size_t length = 0;
  // The 2 counts CR LF: "ab" and an empty line reserve 6 bytes.
  for (const std::string& line : lines_) length += line.size() + 2;
  std::string text;
  text.reserve(length);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStringList::SaveToFile(const std::string& fileName) const {
  std::string text = Text();
  TFileStream file(fileName, TFileMode::Create);
  file.WriteBuffer(text.data(), text.size());
}
