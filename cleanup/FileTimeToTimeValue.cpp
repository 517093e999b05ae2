// File time to time value, through the local calendar as the runtime reads it.
#include <ctime>

#include "cleanup/CleanupUtilities.h"

void FileTimeToTimeValue(platform::FileTime fileTime, std::int64_t& timeValue) {
    timeValue = static_cast<std::int64_t>(std::time(nullptr));
    platform::CalendarTime calendar;
    if (!platform::FileTimeToLocalCalendar(fileTime, calendar)) return;

    // The runtime's conversion refuses fields out of range; clamp them into what it takes.
    std::tm fields{};
    fields.tm_sec = calendar.second;
    fields.tm_min = calendar.minute;
    fields.tm_hour = calendar.hour;
    fields.tm_mday = (calendar.day < 1 || calendar.day > 31) ? 1 : calendar.day;
    int month = calendar.month < 1 ? 1 : (calendar.month > 12 ? 12 : calendar.month);
    fields.tm_mon = month - 1;
    int year = calendar.year < 1900 ? 1900 : (calendar.year > 2037 ? 2037 : calendar.year);
    fields.tm_year = year - 1900;
    fields.tm_isdst = -1;

    std::int64_t converted = platform::MakeLocalTime(fields);
    if (converted != -1) timeValue = converted;
}
