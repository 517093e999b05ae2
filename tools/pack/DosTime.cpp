// DOS date and time from a file time.
#include "tools/pack/DosTime.h"

namespace sfxpack {

DosDateTime ToDosDateTime(platform::FileTime modified) {
    platform::CalendarTime local{};
    // A failed conversion is clamped like a year before 1980.
    if (!platform::FileTimeToLocalCalendar(modified, local) || local.year < 1980) {
        local = {1980, 1, 1, 0, 0, 0};
    } else if (local.year > 2107) {
        local = {2107, 12, 31, 23, 59, 58};
    }
    DosDateTime result;
    // Seconds are halved: 59 is stored as 29 and read back as 58.
    result.time =
        static_cast<std::uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2));
    // For example, 2024-03-05 gives (44 << 9) | (3 << 5) | 5 = 22629.
    result.date =
        static_cast<std::uint16_t>(((local.year - 1980) << 9) | (local.month << 5) | local.day);
    return result;
}

}  // namespace sfxpack
