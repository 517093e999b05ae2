// The POSIX handle kinds the platform layer owns: open folders (file descriptors are CFile's,
// platform/File.h).
#pragma once

#include <dirent.h>

#include "platform/UniqueHandle.h"

namespace platform {

struct FolderStreamTraits {
    using Handle = DIR*;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle folder) noexcept { return ::closedir(folder) == 0; }
};
using FolderStream = UniqueHandle<FolderStreamTraits>;

}  // namespace platform
