// Folders on the way to an entry's file: creating them, telling a file from a folder.
#pragma once

#include <string>

namespace zipfolder {

// Drops trailing separators (UTF-8: no byte of a longer character equals one).
std::string TrimTrailingSeparators(const std::string& text);
// Creates a folder and its missing parents.
bool ForceFolder(const std::string& path);
// 0 missing, -1 a folder, 1 a file.
int FileExists(const std::string& path);

}  // namespace zipfolder
