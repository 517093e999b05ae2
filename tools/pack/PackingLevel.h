// The --level scale of sfxpack create, 0 to 9 as zip and 7-Zip users know it, and what each level
// means for the encoders and the entries' headers.
#pragma once

#include <cstdint>

namespace sfxpack {

constexpr int kStoreLevel = 0;     // every file stored
constexpr int kFastestLevel = 1;   // the fastest deflate
constexpr int kDefaultLevel = 6;   // zip's default: what create packs with unless told otherwise
constexpr int kSmallestLevel = 9;  // the smallest deflate sfxpack can make, however slow

bool IsPackingLevel(int level);

// The general purpose flag bits 1-2 a deflated entry carries for the level, as Info-ZIP sets
// them: 01 maximum (8, 9), 10 fast (2), 11 super fast (1), 00 normal (the others).
std::uint16_t DeflateLevelFlags(int level);

// zlib's level for files too large for the pool, which the writer streams: zlib cannot do better
// than its 9, and the default keeps zlib's default, as before the scale existed.
int StreamingZlibLevel(int level);

}  // namespace sfxpack
