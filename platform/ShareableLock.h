// A held lock that a started program can be given a copy of (platform::CProcess::ShareLock), so
// that the lock stays held while the program runs, even when its giver ends first.
#pragma once

#include <cstdint>

namespace platform {

class IShareableLock {
public:
    virtual bool IsHeld() const = 0;
    // The system's handle or descriptor of the held file.
    virtual std::intptr_t NativeHandle() const = 0;

protected:
    ~IShareableLock() = default;
};

}  // namespace platform
