// The launcher image inside a package: where the launcher looks for the data segment (its own
// constants, and what follows from them) and the icon group it shows.
#pragma once

#include <cstdint>

#include "package/DataSegment.h"

namespace sfxpack {

// The whole marker must lie inside the search window, so it starts at this offset at the latest.
constexpr std::uint64_t kLastMarkerOffset = kSearchStartOffset + kSearchWindowBytes - kMarkerBytes;

// The icon group the window and Explorer show (the launcher's IDR_MAINFRAME).
constexpr std::uint16_t kMainIconGroup = 128;

}  // namespace sfxpack
