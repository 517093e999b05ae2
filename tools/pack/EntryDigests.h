// The SHA-256 digest of every file of a cache package, as the extra field its central directory
// entry carries: the cache folder a launcher fills is named by them and checked against them.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/SourceTree.h"

namespace sfxpack {

// One central extra field per entry, in entry order: the digest field for a file, empty for a
// folder. Throws CFileException when a file cannot be read.
std::vector<std::string> EntryDigestFields(const std::vector<SourceEntry>& entries);

}  // namespace sfxpack
