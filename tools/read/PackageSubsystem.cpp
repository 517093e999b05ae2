// The package's own stub's subsystem, read from its PE optional header.
#include "tools/read/PackageSubsystem.h"

#include "tools/pe/PeSubsystem.h"

namespace sfxpack {

std::optional<std::string> ReadPackageSubsystemName(const std::string& packagePath) {
    return SubsystemName(ReadPackageSubsystem(packagePath));
}

}  // namespace sfxpack
