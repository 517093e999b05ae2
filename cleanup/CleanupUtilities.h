// Small helpers of the clean-up: a path shortened for display, file time to time value, and
// one round of message pumping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

// Keeps the root and the file name and drops folders from the end of the folder part, marking
// the gap with "\...\", until the path fits maxLength bytes. The name is never cut, so the
// result can still be longer than maxLength.
std::string ShortenPath(const std::string& path, std::size_t maxLength);

// Seconds since 1970 (UTC) for a file time, read as a local calendar time: years after 2037
// become 2037; a conversion that fails, or a date before 1970, leaves the current time.
void FileTimeToTimeValue(platform::FileTime fileTime, std::int64_t& timeValue);

// Handles every waiting message through the application object (a met quit request is posted
// again for the main loop), then runs its idle step until it wants no more.
void PumpWaitingMessages();
