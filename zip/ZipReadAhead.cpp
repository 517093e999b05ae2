// The read-ahead helper: one thread per entry, a ring of kSlotCount blocks.
#include "zip/ZipReadAhead.h"

#include <algorithm>
#include <system_error>

#include "zip/ZipCrypto.h"
#include "zip/ZipStorage.h"

bool CZipReadAhead::Start(CZipStorage& storage_, CZipCrypto& crypto_, std::uint32_t bytes,
                          std::uint32_t blockSize_) {
    Stop();
    storage = &storage_;
    crypto = &crypto_;
    bytesLeft = bytes;
    blockSize = blockSize_;
    for (Slot& slot : slots) {
        slot.bytes.Allocate(blockSize);
        slot.count = 0;
        slot.failure = nullptr;
    }
    produced = taken = 0;
    stopping = finished = false;
    try {
        worker = std::thread(&CZipReadAhead::Work, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CZipReadAhead::Work() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The block handed out last is still being read: it is not overwritten.
            helperWaiting = true;
            changed.wait(lock, [this] { return stopping || BlocksHeld() < kSlotCount; });
            helperWaiting = false;
            if (stopping) return;
        }
        // The slot is the helper's alone until produced grows.
        Slot& slot = slots[produced % kSlotCount];
        slot.count = std::min(blockSize, bytesLeft);
        try {
            storage->Read(slot.bytes.GetBuffer(), slot.count, false);
            crypto->Decode(slot.bytes.GetBuffer(), slot.count);
        } catch (...) {
            slot.failure = std::current_exception();
        }
        bytesLeft -= slot.count;
        const bool last = slot.failure || bytesLeft == 0;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++produced;
            finished = last;
            wake = readerWaiting && (last || produced - taken >= kWakeBlocks);
        }
        if (wake) changed.notify_all();
        if (last) return;
    }
}

std::uint32_t CZipReadAhead::Next(char*& data) {
    std::unique_lock<std::mutex> lock(mutex);
    readerWaiting = true;
    changed.wait(lock, [this] { return produced > taken || finished; });
    readerWaiting = false;
    // Asked past the entry's data: nothing, as a read past the end would give.
    if (produced == taken) return 0;
    Slot& slot = slots[taken % kSlotCount];
    // A failed block is never passed: asking again meets the same failure.
    if (slot.failure) std::rethrow_exception(slot.failure);
    ++taken;
    const bool wake = helperWaiting && BlocksHeld() + kWakeBlocks <= kSlotCount;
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
