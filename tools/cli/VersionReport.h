// What sfxpack --version prints: its version, its commit and the launcher images it packs.
#pragma once

#include <string>

namespace sfxpack {

std::string VersionReport();

}  // namespace sfxpack
