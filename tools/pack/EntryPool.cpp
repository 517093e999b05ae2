// The worker pool behind sfxpack create.
// Workers take entries in entry order and judge them (the quick test) before they hold any
// budget; then each takes its budget in entry order too, when it fits. So the entries that hold
// budget come before the one waiting for it, and the writer, which frees budget in the same
// order, is never waiting for an entry that cannot start. A stored entry needs no budget, so it
// does not wait behind a large entry being deflated. The exception: a large file may start ahead
// of its turn, largest first, taking the budget its deflating could need at once, but only while
// what all entries hold leaves room for the largest entry the pool takes; entries started early
// are the only ones behind the writer's that can hold budget, so the entry the writer waits for
// always fits.
#include "tools/pack/EntryPool.h"

#include <algorithm>
#include <system_error>

#include "tools/common/ToolException.h"
#include "tools/pack/PackingLevel.h"

namespace sfxpack {

namespace {

// A worker's buffer for the CRC pass over a file that will be stored.
constexpr std::size_t kCrcChunkBytes = 1024 * 1024;
// Kept free by early starts: what the entry the writer waits for may need.
constexpr std::uint64_t kHeadRoomBytes = 2 * kPoolLargestFileBytes;
static_assert(kHeadRoomBytes <= kPoolBudgetBytes, "the largest pooled file must fit alone");

std::uint64_t MostBytesWhilePreparing(const SourceEntry& entry) {
    return BytesWhilePreparing(entry, true);
}

}  // namespace

bool IsPooled(const SourceEntry& entry) {
    return !entry.isFolder && entry.sizeBytes <= kPoolLargestFileBytes;
}

EntryPool::EntryPool(const std::vector<SourceEntry>& entries, std::string password, int level,
                     unsigned workerCount)
    : entries(entries), password(std::move(password)), level(level), slots(entries.size()) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (IsPooled(entries[i]) && entries[i].sizeBytes >= kPoolEarlyStartFromBytes)
            largestFirst.push_back(i);
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].sizeBytes > entries[b].sizeBytes;
    });
    nextIndex = NextUntaken(0);
    nextReserving = NextToReserve(0);
    if (workerCount == 0) workerCount = std::max(1u, std::thread::hardware_concurrency());
    try {
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still do the work; none at all cannot.
        if (workers.empty()) throw CToolException("cannot start a thread to compress with");
    }
}

EntryPool::~EntryPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
}

std::size_t EntryPool::NextUntaken(std::size_t from) const {
    while (from < entries.size() &&
           (!IsPooled(entries[from]) || slots[from].state != Slot::State::waiting))
        ++from;
    return from;
}

std::size_t EntryPool::NextToReserve(std::size_t from) const {
    while (from < entries.size() && (!IsPooled(entries[from]) || slots[from].startedEarly)) ++from;
    return from;
}

std::size_t EntryPool::PickEarly() {
    while (largestCursor < largestFirst.size() &&
           slots[largestFirst[largestCursor]].state != Slot::State::waiting)
        ++largestCursor;
    // The head room would not be there for an entry that could not be taken for lack of a slot.
    if (entriesInFlight + 1 >= kPoolMaxEntriesInFlight) return entries.size();
    for (std::size_t i = largestCursor; i < largestFirst.size(); ++i) {
        const std::size_t candidate = largestFirst[i];
        if (slots[candidate].state != Slot::State::waiting) continue;
        // Not larger than the next one in order: taking that one is as good.
        if (candidate == nextIndex || entries[candidate].sizeBytes <= entries[nextIndex].sizeBytes)
            return entries.size();
        if (reservedBytes + MostBytesWhilePreparing(entries[candidate]) + kHeadRoomBytes <=
            kPoolBudgetBytes)
            return candidate;
    }
    return entries.size();
}

bool EntryPool::Reserve(std::unique_lock<std::mutex>& lock, std::size_t index,
                        std::uint64_t bytes) {
    // Entries started early leave room for any entry, so the first in line always fits once the
    // writer has freed what came before it.
    changed.wait(lock, [&] {
        return stopping || (nextReserving == index && reservedBytes + bytes <= kPoolBudgetBytes);
    });
    if (stopping) return false;
    slots[index].reservedBytes = bytes;
    reservedBytes += bytes;
    nextReserving = NextToReserve(index + 1);
    changed.notify_all();
    return true;
}

void EntryPool::Work() {
    const bool storesAll = level == kStoreLevel;
    DeflateEncoder quickTest(kFastestLevel);
    // Never used when everything is stored; the fastest level costs the least to set up.
    DeflateEncoder packer(storesAll ? kFastestLevel : level);
    std::vector<unsigned char> crcChunk(kCrcChunkBytes);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] {
            return stopping || nextIndex >= entries.size() ||
                   entriesInFlight < kPoolMaxEntriesInFlight;
        });
        if (stopping || nextIndex >= entries.size()) return;
        std::size_t index = PickEarly();
        const bool early = index < entries.size();
        if (!early) index = nextIndex;
        Slot& slot = slots[index];
        slot.state = Slot::State::working;
        ++entriesInFlight;
        if (early) {
            slot.startedEarly = true;
            slot.reservedBytes = MostBytesWhilePreparing(entries[index]);
            reservedBytes += slot.reservedBytes;
        } else {
            nextIndex = NextUntaken(index + 1);
        }
        lock.unlock();

        const SourceEntry& entry = entries[index];
        bool worthDeflating = false;
        std::exception_ptr failure;
        try {
            worthDeflating = !storesAll && WorthDeflating(entry, quickTest);
        } catch (...) {
            failure = std::current_exception();
        }

        lock.lock();
        // A failed entry still takes its turn, so the ones behind it are not held up.
        const std::uint64_t neededBytes = failure ? 0 : BytesWhilePreparing(entry, worthDeflating);
        if (early) {
            // Its budget was taken at the start; what the verdict does not need goes back.
            reservedBytes -= slot.reservedBytes - neededBytes;
            slot.reservedBytes = neededBytes;
            changed.notify_all();
        } else if (!Reserve(lock, index, neededBytes)) {
            return;
        }
        lock.unlock();

        PreparedEntry prepared;
        if (!failure) {
            try {
                prepared = PrepareEntry(entry, worthDeflating, password, packer, crcChunk);
            } catch (...) {
                failure = std::current_exception();
            }
        }

        lock.lock();
        // Only the result's bytes stay reserved until the writer takes it.
        reservedBytes -= slot.reservedBytes;
        slot.reservedBytes = prepared.data.size();
        reservedBytes += slot.reservedBytes;
        slot.prepared = std::move(prepared);
        slot.failure = failure;
        slot.state = Slot::State::done;
        changed.notify_all();
    }
}

void EntryPool::Take(std::size_t index, const std::function<void(const PreparedEntry&)>& write) {
    Slot& slot = slots[index];
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return slot.state == Slot::State::done; });
    }
    // A done slot is the writer's alone: no worker touches it again.
    struct Release {
        EntryPool& pool;
        Slot& slot;
        ~Release() {
            slot.prepared = PreparedEntry();  // freed before its bytes leave the budget
            {
                std::lock_guard<std::mutex> lock(pool.mutex);
                pool.reservedBytes -= slot.reservedBytes;
                slot.reservedBytes = 0;
                --pool.entriesInFlight;
            }
            pool.changed.notify_all();
        }
    } release{*this, slot};
    if (slot.failure) std::rethrow_exception(slot.failure);
    write(slot.prepared);
}

}  // namespace sfxpack
