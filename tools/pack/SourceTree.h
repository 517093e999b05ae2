// The files and empty folders of a source folder, as archive entries in a stable order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/DosTime.h"

namespace sfxpack {

// Limits of the archive form the launcher reads: 16-bit entry numbers and 32-bit sizes.
constexpr std::size_t kMaxEntryCount = 65535;
constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFFFull;  // a file must be shorter than 4 GiB

struct SourceEntry {
    std::string name;  // relative to the source folder, "/" separators; folders end with "/"
    std::string path;  // where it is on disk
    bool isFolder = false;
    std::uint64_t sizeBytes = 0;
    DosDateTime modified;
    std::uint32_t attributes = 0;  // DOS attribute bits
};

// Walks the folder: every file, and every folder that holds nothing, sorted by name (bytes).
// Throws CToolException for a name the launcher cannot read (not UTF-8, or a character Windows
// does not allow in names), a file of 4 GiB or more, more than 65,535 entries, or a
// folder that cannot be read.
std::vector<SourceEntry> ListSourceTree(const std::string& rootFolder);

// Why a name cannot go into a package, or empty when it can.
std::string ProblemWithName(const std::string& name);

}  // namespace sfxpack
