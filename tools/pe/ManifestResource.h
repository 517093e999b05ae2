// The application manifest's requested execution level.
#pragma once

#include <optional>
#include <string>

namespace sfxpack {

// The level attribute of requestedExecutionLevel, e.g. "asInvoker"; none when there is none.
std::optional<std::string> ManifestExecutionLevel(const std::string& manifest);

// The manifest with that attribute's value replaced and every other byte kept; throws
// CToolException when the manifest holds no such attribute.
std::string WithExecutionLevel(const std::string& manifest, const std::string& level);

}  // namespace sfxpack
