// The subsystem of the launcher image at the start of a package, as inspect shows it.
#pragma once

#include <optional>
#include <string>

namespace sfxpack {

// "gui" or "console"; none for another subsystem or a stub that is no PE image. Throws
// CFileException when the package cannot be read.
std::optional<std::string> ReadPackageSubsystemName(const std::string& packagePath);

}  // namespace sfxpack
