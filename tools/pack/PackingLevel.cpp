// The --level scale's meaning for the headers and for the streaming writer.
#include "tools/pack/PackingLevel.h"

#include <algorithm>

namespace sfxpack {

namespace {
constexpr std::uint16_t kFlagsNormal = 0x0;
constexpr std::uint16_t kFlagsMaximum = 0x2;
constexpr std::uint16_t kFlagsFast = 0x4;
constexpr std::uint16_t kFlagsSuperFast = 0x6;
}  // namespace

bool IsPackingLevel(int level) { return level >= kStoreLevel && level <= kSmallestLevel; }

std::uint16_t DeflateLevelFlags(int level) {
    if (level >= 8) return kFlagsMaximum;
    if (level == 2) return kFlagsFast;
    if (level == 1) return kFlagsSuperFast;
    return kFlagsNormal;
}

int StreamingZlibLevel(int level) {
    if (level <= kDefaultLevel) return level;
    // 7 and 8 spend more time on the pool's files; the stream follows, one step each.
    return std::min(level + 1, 9);
}

}  // namespace sfxpack
