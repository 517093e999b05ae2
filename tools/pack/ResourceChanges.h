// A package's own face: the launcher image's icon, version information and execution level,
// changed for sfxpack create.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sfxpack {

struct ResourceChanges {
    std::optional<std::string> iconPath;
    std::vector<std::pair<std::string, std::string>> versionStrings;  // key, UTF-8 value
    bool admin = false;

    bool Any() const { return iconPath || !versionStrings.empty() || admin; }
};

// Checks the keys and version numbers; throws CUsageException on the first that is wrong.
void CheckResourceChanges(const ResourceChanges& changes);

// The launcher image with its resources changed; throws CToolException (or CFileException for
// the icon file) without changing anything when something cannot be done.
std::string ApplyResourceChanges(const std::string& image, const std::string& stubPath,
                                 const ResourceChanges& changes);

}  // namespace sfxpack
