// The read-ahead helper: one thread per entry, a ring of kSlotCount blocks for the current entry
// and a queue of cells for the beginning of the next one.
#include "zip/engine/ZipReadAhead.h"

#include <algorithm>
#include <system_error>

#include "zip/archive/ZipStorage.h"

namespace {

// Reads count bytes at a position of the archive file; the helper reads two places in turn.
void ReadAt(CZipStorage& storage, std::uint64_t position, char* buffer, std::uint32_t count) {
    storage.File().Seek(static_cast<std::int64_t>(position), CZipAbstractFile::begin);
    storage.Read(buffer, count, false);
}

}  // namespace

bool CZipReadAhead::AdoptNextEntry(const EntryData& entry) const {
    // The same encrypted bytes decrypted with the same keys: the same plain bytes.
    return next.active && next.entry.start == entry.start && next.entry.bytes == entry.bytes &&
           next.entry.keys.HasSameKeys(entry.keys) && (next.filled > 0 || next.failure);
}

// Cells of one block each; their number follows the block size, their memory stays the same.
// With the block size unchanged, the cells and what they hold are kept.
void CZipReadAhead::PrepareCells() {
    const std::uint32_t count = std::max<std::uint32_t>(1, kNextEntryBytes / blockSize);
    if (cellCount != count || cellBytes.GetSize() != count * blockSize) {
        cellBytes.Allocate(count * blockSize);
        cellCount = count;
        cellHead = cellsUsed = 0;
    }
}

bool CZipReadAhead::Start(CZipStorage& storage_, CZipCrypto& crypto_, const EntryData& entry,
                          std::uint32_t blockSize_, const EntryData* nextEntry) {
    Stop();
    // Cells before the next entry's (the rest of an entry stopped early) are of no use now.
    const std::uint32_t stale = cellsUsed - CellsFor(next.filled);
    cellHead = cellCount == 0 ? 0 : (cellHead + stale) % cellCount;
    cellsUsed -= stale;
    readerHoldsCell = false;
    adoptedBytes = 0;
    adoptedFailure = nullptr;
    const bool sameBlocks = blockSize == blockSize_;
    storage = &storage_;
    crypto = &crypto_;
    blockSize = blockSize_;
    position = entry.start;
    bytesLeft = entry.bytes;
    if (sameBlocks && AdoptNextEntry(entry)) {
        adoptedBytes = next.filled;
        adoptedFailure = next.failure;
        crypto_ = next.keys;
        position += next.filled;
        // Nothing is read after a failed read, as the caller would meet that failure first.
        bytesLeft = next.failure ? 0 : bytesLeft - next.filled;
    } else {
        cellHead = cellsUsed = 0;
    }
    next = NextEntry();
    if (nextEntry != nullptr && nextEntry->bytes > 0) {
        next.active = true;
        next.entry = *nextEntry;
        next.keys = nextEntry->keys;
        PrepareCells();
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
        crypto_ = entry.keys;
        adoptedBytes = 0;
        adoptedFailure = nullptr;
        cellHead = cellsUsed = 0;
        next = NextEntry();
        return false;
    }
    return true;
}

void CZipReadAhead::Work() {
    for (;;) {
        bool fillRing = false;
        bool fillNext = false;
        std::uint32_t cell = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            helperWaiting = true;
            changed.wait(lock, [this] { return stopping || RingHasRoom() || NextHasRoom(); });
            helperWaiting = false;
            if (stopping) return;
            fillRing = RingHasRoom();
            fillNext = NextHasRoom();
            cell = cellCount == 0 ? 0 : (cellHead + cellsUsed) % cellCount;
        }
        // The slot, the free cell, the position and the next entry's keys are the helper's alone
        // until the counts below grow.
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
            nextData = Cell(cell);
            nextCount = std::min(blockSize, next.entry.bytes - next.filled);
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
            if (readerWaiting && (finished || produced - taken >= kWakeBlocks))
                changed.notify_all();
        }
        if (fillNext) {
            if (nextFailure) {
                next.failure = nextFailure;
            } else {
                next.filled += nextCount;
                ++cellsUsed;
            }
        }
    }
}

std::uint32_t CZipReadAhead::Next(char*& data) {
    std::unique_lock<std::mutex> lock(mutex);
    bool wake = false;
    if (readerHoldsCell) {
        // The cell handed out last has been used: it may take the next entry's data.
        cellHead = (cellHead + 1) % cellCount;
        --cellsUsed;
        readerHoldsCell = false;
        wake = helperWaiting;
    }
    // The entry's first bytes, read ahead while the entry before was extracted.
    if (adoptedBytes > 0) {
        const std::uint32_t count = std::min(blockSize, adoptedBytes);
        adoptedBytes -= count;
        readerHoldsCell = true;
        data = Cell(cellHead);
        lock.unlock();
        if (wake) changed.notify_all();
        return count;
    }
    if (adoptedFailure) {
        lock.unlock();
        if (wake) changed.notify_all();
        std::rethrow_exception(adoptedFailure);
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
    adoptedBytes = 0;
    adoptedFailure = nullptr;
    readerHoldsCell = false;
    cellHead = cellsUsed = cellCount = 0;
    cellBytes.Release();
}
