// The read-ahead helper: one thread per entry, a ring of kSlotCount blocks for the current entry
// and a buffer for the beginning of the next one.
#include "zip/ZipReadAhead.h"

#include <algorithm>
#include <system_error>

#include "zip/ZipStorage.h"

namespace {

// Reads count bytes at a position of the archive file; the helper reads two places in turn.
void ReadAt(CZipStorage& storage, std::uint64_t position, char* buffer, std::uint32_t count) {
    storage.File().Seek(static_cast<std::int64_t>(position), CZipAbstractFile::begin);
    storage.Read(buffer, count, false);
}

}  // namespace

bool CZipReadAhead::AdoptNextEntry(const CZipCrypto& keys, const EntryData& entry) {
    // The same encrypted bytes decrypted with the same keys: the same plain bytes.
    return next.active && next.entry.start == entry.start && next.entry.bytes == entry.bytes &&
           next.entry.keys.HasSameKeys(keys) && (next.filled > 0 || next.failure);
}

bool CZipReadAhead::Start(CZipStorage& storage_, CZipCrypto& crypto_, const EntryData& entry,
                          std::uint32_t blockSize_, const EntryData* nextEntry) {
    Stop();
    const CZipCrypto keysAtStart = crypto_;
    storage = &storage_;
    crypto = &crypto_;
    blockSize = blockSize_;
    position = entry.start;
    bytesLeft = entry.bytes;
    adoptedBytes = adoptedHandedOut = 0;
    adoptedFailure = nullptr;
    if (AdoptNextEntry(crypto_, entry)) {
        adoptedBytes = next.filled;
        adoptedFailure = next.failure;
        crypto_ = next.keys;
        position += next.filled;
        // Nothing is read after a failed read, as the caller would meet that failure first.
        bytesLeft = next.failure ? 0 : bytesLeft - next.filled;
    }
    readerHoldsNextBytes = adoptedBytes > 0 || adoptedFailure;
    next = NextEntry();
    if (nextEntry != nullptr && nextEntry->bytes > 0) {
        next.active = true;
        next.entry = *nextEntry;
        next.keys = nextEntry->keys;
        if (nextBytes.GetSize() == 0) nextBytes.Allocate(kNextEntryBytes);
    }
    for (Slot& slot : slots) {
        if (slot.bytes.GetSize() != blockSize) slot.bytes.Allocate(blockSize);
        slot.count = 0;
        slot.failure = nullptr;
    }
    produced = taken = 0;
    finished = bytesLeft == 0;
    stopping = false;
    try {
        worker = std::thread(&CZipReadAhead::Work, this);
    } catch (const std::system_error&) {
        crypto_ = keysAtStart;
        adoptedBytes = 0;
        adoptedFailure = nullptr;
        readerHoldsNextBytes = false;
        next = NextEntry();
        return false;
    }
    return true;
}

void CZipReadAhead::Work() {
    for (;;) {
        bool fillRing = false;
        bool fillNext = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            helperWaiting = true;
            changed.wait(lock, [this] { return stopping || RingHasRoom() || NextHasRoom(); });
            helperWaiting = false;
            if (stopping) return;
            fillRing = RingHasRoom();
            fillNext = NextHasRoom();
        }
        // The slot, the position and the next entry's buffer tail are the helper's alone until
        // the counts below grow.
        Slot& slot = slots[produced % kSlotCount];
        char* const ringData = slot.bytes.GetBuffer();
        std::uint32_t ringCount = 0;
        std::exception_ptr ringFailure;
        if (fillRing) {
            ringCount = std::min(blockSize, bytesLeft);
            try {
                ReadAt(*storage, position, ringData, ringCount);
            } catch (...) {
                ringFailure = std::current_exception();
            }
        }
        char* nextData = nullptr;
        std::uint32_t nextCount = 0;
        std::exception_ptr nextFailure;
        if (fillNext) {
            nextData = nextBytes.GetBuffer() + next.filled;
            nextCount = std::min({blockSize, next.entry.bytes - next.filled,
                                  kNextEntryBytes - next.filled});
            try {
                ReadAt(*storage, next.entry.start + next.filled, nextData, nextCount);
            } catch (...) {
                nextFailure = std::current_exception();
            }
        }
        const std::uint32_t ringPlain = fillRing && !ringFailure ? ringCount : 0;
        const std::uint32_t nextPlain = fillNext && !nextFailure ? nextCount : 0;
        const std::uint32_t together = std::min(ringPlain, nextPlain);
        CZipCrypto::DecodeTwo(*crypto, ringData, next.keys, nextData, together);
        if (ringPlain > together) crypto->Decode(ringData + together, ringPlain - together);
        if (nextPlain > together) next.keys.Decode(nextData + together, nextPlain - together);

        std::lock_guard<std::mutex> lock(mutex);
        if (fillRing) {
            slot.count = ringCount;
            slot.failure = ringFailure;
            position += ringCount;
            bytesLeft -= ringCount;
            ++produced;
            finished = ringFailure || bytesLeft == 0;
            if (readerWaiting && (finished || produced - taken >= kWakeBlocks)) changed.notify_all();
        }
        if (fillNext) {
            if (nextFailure)
                next.failure = nextFailure;
            else
                next.filled += nextCount;
        }
    }
}

std::uint32_t CZipReadAhead::Next(char*& data) {
    // The entry's first bytes, read ahead while the entry before was extracted.
    if (adoptedHandedOut < adoptedBytes) {
        const std::uint32_t count = std::min(blockSize, adoptedBytes - adoptedHandedOut);
        data = nextBytes.GetBuffer() + adoptedHandedOut;
        adoptedHandedOut += count;
        return count;
    }
    if (adoptedFailure) std::rethrow_exception(adoptedFailure);
    std::unique_lock<std::mutex> lock(mutex);
    bool wake = false;
    if (readerHoldsNextBytes) {
        // The last of those bytes has been used: the buffer may take the next entry's data.
        readerHoldsNextBytes = false;
        wake = helperWaiting;
    }
    readerWaiting = true;
    if (wake) changed.notify_all();
    changed.wait(lock, [this] { return produced > taken || finished; });
    readerWaiting = false;
    // Asked past the entry's data: nothing, as a read past the end would give.
    if (produced == taken) return 0;
    Slot& slot = slots[taken % kSlotCount];
    // A failed block is never passed: asking again meets the same failure.
    if (slot.failure) std::rethrow_exception(slot.failure);
    ++taken;
    wake = helperWaiting && BlocksHeld() + kWakeBlocks <= kSlotCount;
    lock.unlock();
    if (wake) changed.notify_all();
    data = slot.bytes.GetBuffer();
    return slot.count;
}

void CZipReadAhead::Stop() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
    storage = nullptr;
    crypto = nullptr;
}

void CZipReadAhead::Discard() {
    Stop();
    next = NextEntry();
    adoptedBytes = adoptedHandedOut = 0;
    adoptedFailure = nullptr;
    nextBytes.Release();
}
