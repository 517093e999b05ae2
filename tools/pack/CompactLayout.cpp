// Which file meets the encoder after which: the redundancy of a tree is between its files (the
// same runtime code in every executable), so files of one kind are put next to each other.
#include "tools/pack/CompactLayout.h"

#include <algorithm>
#include <string>

namespace sfxpack {

namespace {

// The extension in lower case ASCII, empty for a name without one.
std::string ExtensionOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

bool InGroup(const SourceEntry& entry) { return !entry.isFolder && entry.sizeBytes > 0; }

}  // namespace

CompactLayout LayOutCompact(std::vector<SourceEntry> entries, std::uint64_t groupBytes) {
    // The list comes sorted by name; a stable partition and sort keep that order among equals.
    auto firstGrouped = std::stable_partition(entries.begin(), entries.end(),
                                              [](const SourceEntry& e) { return !InGroup(e); });
    std::stable_sort(firstGrouped, entries.end(), [](const SourceEntry& a, const SourceEntry& b) {
        return ExtensionOf(a.name) < ExtensionOf(b.name);
    });
    CompactLayout layout;
    const auto firstIndex = static_cast<std::size_t>(firstGrouped - entries.begin());
    for (std::size_t i = firstIndex; i < entries.size(); ++i) {
        if (layout.groups.empty() || layout.groups.back().sourceBytes >= groupBytes) {
            SolidGroup group;
            group.firstEntry = i;
            layout.groups.push_back(group);
        }
        layout.groups.back().entryCount += 1;
        layout.groups.back().sourceBytes += entries[i].sizeBytes;
    }
    layout.entries = std::move(entries);
    return layout;
}

}  // namespace sfxpack
