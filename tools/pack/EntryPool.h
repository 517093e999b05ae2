// Prepares file entries (CRC, deflate, encrypt) on worker threads ahead of the writer, which
// takes them strictly in entry order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/pack/PreparedEntry.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

// Bytes of entry buffers in flight (read, being deflated, or done and waiting for the writer).
// While an entry is deflated it holds its plain bytes and room for the deflated ones, so a file
// takes twice its size; files larger than a quarter of the budget are not handed to the pool at
// all. A file the quick test finds incompressible takes nothing: it is stored, and the writer
// copies it from the file.
constexpr std::uint64_t kPoolBudgetBytes = 128ull * 1024 * 1024;
constexpr std::uint64_t kPoolLargestFileBytes = kPoolBudgetBytes / 4;
// Entries in flight at most, so that many small files do not pile up results either.
constexpr std::size_t kPoolMaxEntriesInFlight = 64;
// Files from this size may be started ahead of their turn, largest first, so that a large file
// late in the order does not end the run deflating alone on one core.
constexpr std::uint64_t kPoolEarlyStartFromBytes = 1024 * 1024;

// True when the pool prepares this entry; the writer streams the others itself.
bool IsPooled(const SourceEntry& entry);

class EntryPool {
public:
    // entries must outlive the pool. workerCount 0 means one per processor. level is create's
    // (tools/pack/PackingLevel.h): at 0 every file is stored.
    EntryPool(const std::vector<SourceEntry>& entries, std::string password, int level,
              unsigned workerCount);
    // Stops the workers after the entry each is on; results nobody took are dropped.
    ~EntryPool();
    EntryPool(const EntryPool&) = delete;
    EntryPool& operator=(const EntryPool&) = delete;

    // Waits for entry index (a pooled one, taken in increasing order) and hands it to write;
    // its bytes leave the budget when write returns. A worker's failure on that entry is thrown
    // here instead.
    void Take(std::size_t index, const std::function<void(const PreparedEntry&)>& write);

private:
    struct Slot {
        enum class State { waiting, working, done } state = State::waiting;
        PreparedEntry prepared;
        std::exception_ptr failure;
        std::uint64_t reservedBytes = 0;
        bool startedEarly = false;  // taken ahead of its turn, with its budget
    };

    // An entry to start ahead of nextIndex, or entries.size().
    std::size_t PickEarly();
    // The next pooled entry at or after from that no worker has taken, or entries.size().
    std::size_t NextUntaken(std::size_t from) const;

    // Takes the next entry's budget in entry order, once its verdict is known; returns false
    // when the pool stops first.
    bool Reserve(std::unique_lock<std::mutex>& lock, std::size_t index, std::uint64_t bytes);

    void Work();
    // The next pooled entry at or after from that still has to take its budget in entry order.
    std::size_t NextToReserve(std::size_t from) const;

    const std::vector<SourceEntry>& entries;
    const std::string password;
    const int level;
    std::vector<Slot> slots;
    std::vector<std::size_t> largestFirst;  // entries that may start early, largest first
    std::size_t largestCursor = 0;          // the ones before it are taken

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextIndex = 0;      // the first entry no worker has taken
    std::size_t nextReserving = 0;  // the next entry to take its budget
    std::uint64_t reservedBytes = 0;
    std::size_t entriesInFlight = 0;
    bool stopping = false;

    std::vector<std::thread> workers;  // last: joined before the rest goes
};

}  // namespace sfxpack
