// sfxpack extract: writes every entry below a folder as the launcher would.
#pragma once

#include <string>

namespace sfxpack {

// Prints one line per failing entry; 0 only when the archive opens and every entry is written.
int ExtractPackage(const std::string& packagePath, const std::string& targetFolder);

}  // namespace sfxpack
