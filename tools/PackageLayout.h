// Where the launcher looks for the data segment (its own constants), and what follows from it.
#pragma once

#include <cstdint>

#include "package/DataSegment.h"

namespace sfxpack {

// The whole marker must lie inside the search window, so it starts at this offset at the latest.
constexpr std::uint64_t kLastMarkerOffset = kSearchStartOffset + kSearchWindowBytes - kMarkerBytes;

}  // namespace sfxpack
