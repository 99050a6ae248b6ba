// A list of 8-bit text lines that saves itself as one file, every line ended by CR LF.
#pragma once

#include <string>
#include <vector>

class TStringList {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int index) const { return lines_.at(static_cast<std::size_t>(index)); }

  // Creates (or replaces) the file and writes the whole text in one write.
  void SaveToFile(const std::string& fileName) const;
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};
