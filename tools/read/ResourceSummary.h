// The launcher image's own face as sfxpack inspect shows it: icon sizes, version strings and
// execution level.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sfxpack {

struct ResourceSummary {
    std::string error;  // why the resources could not be read; empty when they were
    std::vector<std::string> iconSizes;
    std::vector<std::pair<std::string, std::string>> versionStrings;
    std::optional<std::string> executionLevel;
};

// Reads the resources of the launcher image at the start of a package.
ResourceSummary ReadResourceSummary(const std::string& packagePath);

}  // namespace sfxpack
