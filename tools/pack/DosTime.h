// File times in the DOS date and time fields of ZIP headers (local time, two-second steps).
#pragma once

#include <cstdint>

#include "platform/FileSystem.h"

namespace sfxpack {

struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// Local calendar time of the file time in DOS form; times the form cannot hold are clamped to
// its first (1980-01-01 00:00:00) or last (2107-12-31 23:59:58) value.
DosDateTime ToDosDateTime(platform::FileTime modified);

}  // namespace sfxpack
