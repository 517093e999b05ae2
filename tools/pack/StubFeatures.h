// Which launcher features a package needs, and the refusal of a stub that does not read them.
#pragma once

#include <string>
#include <vector>

#include "package/LauncherFeatures.h"
#include "tools/pack/ConfigBlock.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

// The features the package made from these settings and entries needs, in the table's order.
// A compact package (method 93 entries) needs the launcher's Zstandard decoder as well.
std::vector<LauncherFeature> FeaturesNeeded(const PackageSettings& settings,
                                            const std::vector<SourceEntry>& entries, bool compact);

// Throws CToolException naming the first needed feature that the stub (its bytes as read, before
// any resource change) does not declare.
void CheckStubReads(const std::string& stubPath, const std::string& stubImage,
                    const std::vector<LauncherFeature>& needed);

}  // namespace sfxpack
