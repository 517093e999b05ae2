// The resource part of sfxpack inspect's report: icon sizes, version strings, execution level.
#pragma once

#include "tools/cli/Json.h"
#include "tools/read/ResourceSummary.h"

namespace sfxpack {

// Adds "icon_sizes", "version_info" and "execution_level": [], {} and null when the image has
// none or cannot be read (the text report says why).
void AddResourceJson(JsonObject& report, const ResourceSummary& summary);
void PrintResourceText(const ResourceSummary& summary);

}  // namespace sfxpack
