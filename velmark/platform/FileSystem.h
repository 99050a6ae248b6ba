// Renaming, deleting and finding files by name.
#pragma once

#include <string>
#include <vector>

// Moves a file to a new name, replacing a file of that name; false on failure (see errno text).
bool RenameFile(const std::string& from, const std::string& to, std::string& errorText);
// Deletes a file; false when it could not be deleted.
bool DeleteFile(const std::string& name);
// The names of the plain files in a folder ("" for the current one) that equal
// name without regard to letter case, sorted; the exact spelling comes first.
// folder, when not empty, ends with a separator; it stands in front of every name found.
std::vector<std::string> FindFilesNoCase(const std::string& folder, const std::string& name);
