// sfxpack verify: reads every entry as the launcher would, writing nothing.
#pragma once

#include <string>

namespace sfxpack {

// Prints one line per failing entry; 0 only when the archive opens and every entry passes.
int VerifyPackage(const std::string& packagePath);

}  // namespace sfxpack
