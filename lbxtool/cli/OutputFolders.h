// Where extract writes each archive's files, decided for all the archives of a
// run before anything is written.
#pragma once

#include <string>
#include <vector>

// The folder (ending with a separator, or "" for the current folder) of each
// archive, in the order given. Without OutputFolder each archive's files go
// next to it; with it, into OutputFolder, or with PerArchive into a folder of
// its own there, named after the archive (its name without the extension,
// made unique with "-2", "-3" ... among the archives of the run). Archives that
// would write the same file names into one folder (the same base name, letter
// case aside) are refused with EUsageError naming both.
std::vector<std::string> ArchiveFolders(const std::vector<std::string>& Archives, const std::string& OutputFolder,
                                        bool PerArchive);

// The folder with a separator behind it, so that a file name can follow ("" stays "").
std::string FolderWithSeparator(const std::string& Folder);
