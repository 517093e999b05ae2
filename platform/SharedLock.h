// A lock file that many holders share and one holder can take alone: the runs that use a cache
// folder hold its lock shared, and whoever removes the folder must hold it alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ShareableLock.h"

namespace platform {

// What TryHold returns when another holder's way of holding the file excludes ours (the
// Windows sharing violation, on every platform), or while its holder deletes it: only then is
// there a live holder worth waiting for. A folder in the file's place, an access list that
// denies us, a read-only share give the system's own code.
constexpr std::uint32_t kLockBusy = 32;

class CSharedLock final : public IShareableLock {
public:
    enum class Mode { shared, alone };

    CSharedLock();
    ~CSharedLock();  // releases the file; it stays on disk
    CSharedLock(const CSharedLock&) = delete;
    CSharedLock& operator=(const CSharedLock&) = delete;

    // Creates the file when it is missing and holds it in the mode, without waiting: 0 on
    // success, kLockBusy while another holder excludes it (or it is being removed), else the
    // system's error code.
    std::uint32_t TryHold(const std::string& path, Mode mode);
    void Release();
    bool IsHeld() const override;
    std::intptr_t NativeHandle() const override;
    // Deletes the file while holding it alone, then lets go; false when not held alone or the
    // deletion fails (the lock is released either way).
    bool RemoveAndRelease();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace platform
