// Compresses one solid group of a compact package: one Zstandard frame, cut at every entry's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/CompactLayout.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

// One entry's piece of its group's frame, not yet encrypted.
struct CompactEntry {
    std::uint32_t crc32 = 0;
    std::uint32_t uncompressedBytes = 0;
    std::string data;
};

// The encoder's settings: level 19 with a 64 MiB window (the reader's limit, and the memory a
// reader of the package needs) and long-distance matching.
constexpr int kCompactLevel = 19;
constexpr int kCompactWindowLog = 26;

// Reads the group's files in order and compresses them as one frame, flushed after each file so
// that each entry's piece decodes to exactly its file, given the pieces before it. Throws
// CToolException when a file changed while it was read or the encoder fails, CFileException when
// a file cannot be read.
std::vector<CompactEntry> EncodeSolidGroup(const std::vector<SourceEntry>& entries,
                                           const SolidGroup& group);

}  // namespace sfxpack
