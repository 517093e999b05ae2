// Our standard input, output and error handed to a started program through its start-up record.
#pragma once

#include <windows.h>

#include "platform/win32/Handles.h"

namespace platform {

// Fills the start-up record with our three standard handles, each one the program can inherit:
// a handle we hold without the inherit flag is passed as an inheritable copy, closed with this
// object. CreateProcessW must then be asked to inherit handles.
class CInheritedStandardHandles {
public:
    explicit CInheritedStandardHandles(STARTUPINFOW& startup);
    CInheritedStandardHandles(const CInheritedStandardHandles&) = delete;
    CInheritedStandardHandles& operator=(const CInheritedStandardHandles&) = delete;

private:
    HANDLE Inheritable(DWORD which, NullKernelHandle& copy);

    NullKernelHandle inputCopy, outputCopy, errorCopy;
};

}  // namespace platform
