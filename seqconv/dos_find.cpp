// The directory search, the same on every system: names and their folder
// parts, wildcards, and which files find_first reports in which order, over
// the folder calls of the backend.
#include <algorithm>
#include <cctype>

#include "dos.h"

namespace seqconv {

namespace {

// The cast matters: std::tolower is undefined for negative values other than EOF, which a signed
// char above 127 would give.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool equal_without_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// std::sort does not keep equal elements in order, so names that differ only in case are settled
// by their plain bytes: "A.XMI" comes before "a.xmi".
bool less_without_case(const std::string& a, const std::string& b) {
  bool folded_less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                  [](char x, char y) { return fold(x) < fold(y); });
  bool folded_greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [](char x, char y) { return fold(x) < fold(y); });
  return folded_less || (!folded_greater && a < b);  // names alike but for case: a fixed order
}

bool has_wildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

std::string dos_name_part(const std::string& path) {
  // base() of the reverse iterator points just behind the separator found, or at the start of the
  // path when there is none. "songs/a.xmi" gives "a.xmi" here and "songs/" in dos_folder_part.
  auto separator = std::find_if(path.rbegin(), path.rend(), dos_is_separator);
  return std::string(separator.base(), path.end());
}

std::string dos_folder_part(const std::string& path) {
  auto separator = std::find_if(path.rbegin(), path.rend(), dos_is_separator);
  return std::string(path.begin(), separator.base());
}

// The whole name must match. A dot in the pattern is an ordinary character, so "*.*" does not
// match a name without a dot.
bool wildcard_match(const std::string& name, const std::string& pattern) {
  // Greedy matching that goes back to the last "*" on a mismatch.
  std::size_t n = 0, p = 0, star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string::npos) {
      // Lets the last star take one more character and tries again. For "aab" against "*ab", the
      // second "a" fails against "b", the star takes the first "a", and the rest matches.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::size_t folder_listings = 0;

// Every outcome leaves through find_next, so an empty list of matches becomes -1 and a filled one
// delivers its first name.
int find_first(const std::string& pattern, find_record& record) {
  record = find_record{};
  record.folder = dos_folder_part(pattern);
  std::string wanted = dos_name_part(pattern);
  if (wanted.empty()) return find_next(record);
  if (!has_wildcards(wanted) && dos_exact_file(record.folder, wanted)) {
    record.names.push_back(wanted);
    return find_next(record);
  }
  std::vector<std::string> files;
  // Counted before the call, so a folder that cannot be read counts too.
  ++folder_listings;
  if (!dos_list_folder(record.folder, files)) return find_next(record);

  if (has_wildcards(wanted)) {
    for (std::string& name : files) {
      if (wildcard_match(name, wanted)) record.names.push_back(std::move(name));
    }
    std::sort(record.names.begin(), record.names.end(), less_without_case);
  } else if (std::find(files.begin(), files.end(), wanted) != files.end()) {
    record.names.push_back(wanted);
  } else {
    // With "Song.xmi" and "SONG.xmi" in the folder, a search for "song.xmi" collects both and ends
    // with no match.
    for (std::string& name : files) {
      if (equal_without_case(name, wanted)) record.names.push_back(std::move(name));
    }
    if (record.names.size() > 1) record.names.clear();  // which one was meant cannot be told
  }
  return find_next(record);
}

// At the end nothing in the record changes: name keeps the last file found, and further calls
// return -1 again.
int find_next(find_record& record) {
  if (record.next >= record.names.size()) return -1;
  record.name = record.names[record.next++];
  return 0;
}

}  // namespace seqconv
