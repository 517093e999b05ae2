// The per-user cache of extracted packages: one folder per package content, filled once and
// atomically, shared by every start of that content, and removed when a newer content of the
// same package id replaced it and nothing uses it any more.
//
// Layout below the container (the base folder's "vq_cache", private to the user):
//   <name>            the complete folder; it only ever appears by a rename of a filled sibling
//   <name>.use        lock: every run that uses the folder holds it shared; a sweep holds it alone
//   <name>.fill       lock: held alone by the one start that fills or restores <name>
//   <name>.tmp<hex>   a fill in progress, or one abandoned (removed by the next filler)
//   <name>.del<hex>   a folder taken out of use by a sweep, being deleted
// <name> is CacheName::FolderName(), or that with "~N" when a folder of that name was there but
// not trusted (not the user's, or writable by others): such a folder is never used or touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/CacheName.h"
#include "platform/SharedLock.h"

// The folder of the cache's container below base, made private to the user when missing; one
// that is there but not trusted is passed over for "vq_cache~1" and so on. Empty with error set
// when none can be had (every name planted or not the user's, or a volume without access lists):
// the package then runs without the cache.
std::string OpenCacheContainer(const std::string& base, std::uint32_t& error);

// How long a start waits for a lock that another live start holds, in tries 50 ms
// apart. Past that the start gives up (kLockBusy) and the package runs without the cache, so a
// start never hangs on a holder that does not let go.
struct CacheWaitLimits {
    int useLockTries = 200;    // a sweep holds the use lock for one rename: about 10 s is ample
    int fillLockTries = 2400;  // another start fills the folder: about two minutes
};

class CExtractionCache {
public:
    // waitStep is called between tries while another start holds a lock this one needs; it
    // returns false to give up (the user cancelled).
    CExtractionCache(std::string container, CacheName name, std::function<bool()> waitStep,
                     CacheWaitLimits waitLimits = {});
    CExtractionCache(const CExtractionCache&) = delete;
    CExtractionCache& operator=(const CExtractionCache&) = delete;

    // Takes the use lock of the first name that is free or holds a trusted folder, waiting while
    // a sweep holds it. 0 on success, else the system's code (kLockBusy: waiting was given up,
    // after the limit or when the user cancelled).
    std::uint32_t Open();
    const std::string& Folder() const { return folder; }
    // The use lock Open took, to be handed to the program that runs from the folder.
    const platform::CSharedLock& UseLock() const { return useLock; }
    // Whether the complete folder is there (it exists only once filled).
    bool IsFilled() const;

    // Takes the fill lock, waiting (within the limit) while another start fills or restores (after
    // it, look at the folder again: it may be complete now), removes fills that starts before left,
    // and makes a fresh private sibling to fill. 0 on success, else the system's code.
    std::uint32_t BeginFill();
    const std::string& FillFolder() const { return fillFolder; }
    // Moves the filled sibling into place whole, trying again for about a second while the move
    // fails (a virus scanner holding a file just written). When the name was taken meanwhile the
    // folder there is used if it is trusted, and the sibling is deleted. 0, or the system's code.
    std::uint32_t PlaceFilledFolder();
    // The move PlaceFilledFolder uses (platform::MoveFolderNoReplace); tests put a failing one in.
    using FolderMove = std::function<bool(const std::string& from, const std::string& to)>;
    void SetFolderMove(FolderMove move) { moveFolder = std::move(move); }
    // Moves the files of restored entries (relative paths, folders made on the way) from the
    // sibling into the complete folder, one rename each, replacing what is there. 0, or the
    // system's code of the first failure.
    std::uint32_t PlaceRestoredFiles(const std::vector<std::string>& relativePaths,
                                     const std::vector<bool>& isFolder);
    // Deletes what is left of the sibling and lets go of the fill lock.
    void EndFill();

    // Lets go of the use lock; the folder stays.
    void Close();

    // Removes the folders of the same package id with another content that nothing uses (their
    // use lock can be held alone), whole: renamed out of use first, then deleted; and what
    // abandoned fills and deletions left. Returns how many version folders were removed.
    int RemoveOtherVersions();

private:
    std::uint32_t HoldWaiting(platform::CSharedLock& lock, const std::string& path,
                              platform::CSharedLock::Mode mode, int tries);
    std::string PathOf(const std::string& itemName) const;
    void RemoveAbandonedFills(const std::string& versionName);

    std::string container;
    CacheName name;
    std::function<bool()> waitStep;
    CacheWaitLimits waitLimits;
    FolderMove moveFolder;
    std::string versionName;  // the chosen <name>
    std::string folder;
    std::string fillFolder;
    platform::CSharedLock useLock;
    platform::CSharedLock fillLock;
};
