// Folders on the way to an entry's file: creating them, telling a file from a folder.
#pragma once

#include <string>

namespace zipfolder {

// Creates a folder and its missing parents.
bool ForceFolder(const std::string& path);
// 0 missing, -1 a folder, 1 a file.
int FileExists(const std::string& path);

}  // namespace zipfolder
