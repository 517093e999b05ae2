// The one attribute a POSIX mode carries: read-only, as the absence of write permission.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/FileSystem.h"

namespace platform {

// A file's permission bits (mode & 07777) given the settable attributes: read-only takes every
// write permission away; any other set gives the owner write permission back.
inline mode_t ModeWithAttributes(mode_t permissions, std::uint32_t attributes) {
    if (attributes & kAttributeReadOnly)
        return permissions & static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    return permissions | S_IWUSR;
}

}  // namespace platform
