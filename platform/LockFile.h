// The mark of a live run in its extraction folder: a file held open for the whole run so that no
// one else can delete it. A run that ended without cleaning up leaves a lock anyone can delete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class CLockFile {
public:
    CLockFile();
    ~CLockFile();  // releases the file; it stays on disk
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // Creates the file (hidden) when it is missing and holds it so that it cannot be deleted
    // while held. 0 on success, else the system's error code.
    std::uint32_t Hold(const std::string& path);
    // Lets go of the file, which stays on disk.
    void Release();
    bool IsHeld() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// Deletes the lock file at path when no one holds it; false when it is missing, held, or cannot
// be deleted for any other reason.
bool RemoveAbandonedLock(const std::string& path);

}  // namespace platform
