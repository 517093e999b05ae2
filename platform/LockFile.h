// The mark of a live run beside its extraction folder: a file held for the whole run, by the
// launcher and by the program it hands the lock to, so that no one else can take it. A run that
// ended without cleaning up leaves a lock no one holds, which a later run can take over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ShareableLock.h"

namespace platform {

class CLockFile final : public IShareableLock {
public:
    CLockFile();
    ~CLockFile();  // releases the file; it stays on disk
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // Creates the file, which must not exist yet, and holds it in the same step: no one ever
    // finds it at its path unheld. 0 on success, else the system's error code (also when the
    // path is taken).
    std::uint32_t Create(const std::string& path);
    // Holds an existing lock file that no one holds (its run ended without removing it). 0 on
    // success, else the system's error code; a folder or a link is never taken.
    std::uint32_t TakeOver(const std::string& path);
    // Deletes the held file and lets go of it; true when it was deleted.
    bool Remove();
    // Lets go of the file, which stays on disk.
    void Release();
    bool IsHeld() const override;
    std::intptr_t NativeHandle() const override;

private:
    struct State;
    std::unique_ptr<State> state;
};

// Deletes the lock file at path when no one holds it; false when it is missing, held, or cannot
// be deleted for any other reason.
bool RemoveAbandonedLock(const std::string& path);

}  // namespace platform
