// Where an opened item lies as the system resolved its path (links on the way followed): the
// volume and the path on it. Read from the handle, so it tells what was opened, not what a name
// meant a moment before.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace platform {

struct HandleLocation {
    bool known = false;
    DWORD volumeSerial = 0;
    WideString path;  // on the volume, from its root: "\folder\name"

    // The location of relative ("a\b") below this folder.
    HandleLocation Below(const std::string& relative) const;
    bool operator==(const HandleLocation& other) const;
};

HandleLocation LocationOf(HANDLE handle);

}  // namespace platform
