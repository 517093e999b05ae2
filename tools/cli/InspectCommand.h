// sfxpack inspect: the data segment, the configuration as the launcher reads it, every entry,
// and the launcher image's icon, version information and execution level.
#pragma once

#include <string>

namespace sfxpack {

// Prints the report (text, or one JSON object); returns the exit code: 0 when the package has
// a marker and its archive opens, else 1 (the report is printed either way).
int InspectPackage(const std::string& packagePath, bool json);

}  // namespace sfxpack
