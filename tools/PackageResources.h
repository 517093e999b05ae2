// A package's own face: the launcher image's icon, version information and execution level,
// changed for sfxpack create and read back for sfxpack inspect.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sfxpack {

// The icon group the window and Explorer show (the launcher's IDR_MAINFRAME).
constexpr std::uint16_t kMainIconGroup = 128;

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

struct ResourceSummary {
    std::string error;  // why the resources could not be read; empty when they were
    std::vector<std::string> iconSizes;
    std::vector<std::pair<std::string, std::string>> versionStrings;
    std::optional<std::string> executionLevel;
};

// Reads the resources of the launcher image at the start of a package.
ResourceSummary ReadResourceSummary(const std::string& packagePath);

}  // namespace sfxpack
