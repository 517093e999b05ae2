// Names of a source tree that Windows takes for one: they differ only in case.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/SourceTree.h"

namespace sfxpack {

// One line per pair of spellings (files, or folders on the way) that differ only in case, in
// entry order: extracted on Windows, the later one's content lands under the name made first.
std::vector<std::string> NameCollisionWarnings(const std::vector<SourceEntry>& entries);

}  // namespace sfxpack
