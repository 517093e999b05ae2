// sfxpack extract: writes every entry below a folder as the launcher would.
#pragma once

#include <string>

namespace sfxpack {

// Prints one line per failing entry; 0 only when the archive opens and every entry is written.
int ExtractPackage(const std::string& packagePath, const std::string& targetFolder);

// True when an entry name has a component that climbs out of the target folder ("..", or any
// component of dots and spaces only, which Windows reads as one). Drive letters and leading
// separators are dropped by the reader and need no refusal.
bool LeadsOutsideTarget(const std::string& entryName);

}  // namespace sfxpack
