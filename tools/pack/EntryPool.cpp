// The worker pool behind sfxpack create.
// Workers take entries in entry order and judge them (the quick test) before they hold any
// budget; then each takes its budget in entry order too, when it fits. So the entries that hold
// budget always come before the one waiting for it, and the writer, which frees budget in the
// same order, is never waiting for an entry that cannot start. A stored entry needs no budget, so
// it does not wait behind a large entry being deflated.
#include "tools/pack/EntryPool.h"

#include <algorithm>
#include <system_error>

#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

// A worker's buffer for the CRC pass over a file that will be stored.
constexpr std::size_t kCrcChunkBytes = 1024 * 1024;

}  // namespace

bool IsPooled(const SourceEntry& entry) {
    return !entry.isFolder && entry.sizeBytes <= kPoolLargestFileBytes;
}

EntryPool::EntryPool(const std::vector<SourceEntry>& entries, std::string password,
                     unsigned workerCount)
    : entries(entries), password(std::move(password)), slots(entries.size()) {
    nextIndex = NextPooled(0);
    nextReserving = nextIndex;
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

std::size_t EntryPool::NextPooled(std::size_t from) const {
    while (from < entries.size() && !IsPooled(entries[from])) ++from;
    return from;
}

bool EntryPool::Reserve(std::unique_lock<std::mutex>& lock, std::size_t index,
                        std::uint64_t bytes) {
    // No entry needs more than the budget, so the first in line always fits once the writer has
    // freed what came before it.
    changed.wait(lock, [&] {
        return stopping || (nextReserving == index && reservedBytes + bytes <= kPoolBudgetBytes);
    });
    if (stopping) return false;
    slots[index].reservedBytes = bytes;
    reservedBytes += bytes;
    nextReserving = NextPooled(index + 1);
    changed.notify_all();
    return true;
}

void EntryPool::Work() {
    DeflateEncoder quickTest(DeflateEncoder::Effort::quickTest);
    DeflateEncoder packer(DeflateEncoder::Effort::packing);
    std::vector<unsigned char> crcChunk(kCrcChunkBytes);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] {
            return stopping || nextIndex >= entries.size() ||
                   entriesInFlight < kPoolMaxEntriesInFlight;
        });
        if (stopping || nextIndex >= entries.size()) return;
        const std::size_t index = nextIndex;
        nextIndex = NextPooled(index + 1);
        Slot& slot = slots[index];
        slot.state = Slot::State::working;
        ++entriesInFlight;
        lock.unlock();

        const SourceEntry& entry = entries[index];
        bool worthDeflating = false;
        std::exception_ptr failure;
        try {
            worthDeflating = WorthDeflating(entry, quickTest);
        } catch (...) {
            failure = std::current_exception();
        }

        lock.lock();
        // A failed entry still takes its turn, so the ones behind it are not held up.
        if (!Reserve(lock, index, failure ? 0 : BytesWhilePreparing(entry, worthDeflating))) return;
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
