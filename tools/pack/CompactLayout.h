// The entry order and the solid groups of a compact package (sfxpack create --compact).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/pack/SourceTree.h"

namespace sfxpack {

// A group: consecutive entries of the ordered list, one Zstandard frame.
struct SolidGroup {
    std::size_t firstEntry = 0;
    std::size_t entryCount = 0;
    std::uint64_t sourceBytes = 0;
};

struct CompactLayout {
    // Folders and empty files first (stored, in no group), then the files with content, those
    // with the same extension side by side so that similar content meets the encoder together.
    std::vector<SourceEntry> entries;
    std::vector<SolidGroup> groups;
};

// A group closes once it holds this much: groups are what can be decoded side by side, and the
// gain of longer ones is small once the window (64 MiB) is full.
constexpr std::uint64_t kSolidGroupBytes = 192ull << 20;

// Orders the entries and cuts them into groups of at most about groupBytes (a single larger file
// makes a group of its own). The same tree always gives the same layout.
CompactLayout LayOutCompact(std::vector<SourceEntry> entries,
                            std::uint64_t groupBytes = kSolidGroupBytes);

}  // namespace sfxpack
