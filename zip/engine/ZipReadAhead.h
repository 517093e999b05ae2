// Reads and decrypts one entry's data ahead of the inflating thread, in a few fixed blocks, and
// the start of the next entry's data alongside.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "zip/archive/ZipAutoBuffer.h"
#include "zip/archive/ZipEntryInput.h"
#include "zip/format/ZipCrypto.h"

class CZipStorage;

// The decryption of an entry is one serial chain of about 9 ns per byte; a helper thread runs it
// while the calling thread inflates, checks and writes the blocks before. Memory stays bounded
// (kSlotCount blocks, plus kNextEntryBytes for the next entry), the blocks come in file order,
// and a failure to read a block reaches the caller when, and only when, it asks for that block,
// as it would without the helper.
//
// Two independent chains decrypt in about the time of one, so while the helper decrypts the
// current entry it also decrypts the beginning of the entry the caller is expected to open next,
// into cells of its own. When the caller then opens that entry and its data starts at the same
// place with the same keys, the caller gets those cells first and the helper goes on from where
// it stopped; any other entry drops them. The cells are a queue: while the caller uses the
// current entry's cells, those it has passed already take the next entry's data.
class CZipReadAhead {
public:
    static constexpr std::uint32_t kSlotCount = 8;
    // A waiting side is woken once this many blocks are ready (or free), not for every block:
    // under Wine every wake-up is a round trip to the server.
    static constexpr std::uint32_t kWakeBlocks = 4;
    // How much of the next entry is decrypted ahead (in cells of one block): most entries fit
    // whole, and the reader's memory stays under 8 MB.
    static constexpr std::uint32_t kNextEntryBytes = 3u << 20;

    using EntryData = CZipEntryData;

    CZipReadAhead() = default;
    ~CZipReadAhead() { Stop(); }
    CZipReadAhead(const CZipReadAhead&) = delete;
    CZipReadAhead& operator=(const CZipReadAhead&) = delete;

    // Starts reading the entry's data (entry.keys: the caller's keys after the encryption
    // header) in blocks of blockSize, decrypted by crypto, which then follows the entry; next,
    // when given, is the entry expected after it. Neither the storage nor crypto may be used by
    // anyone else until Stop. False when no thread could be started: the caller then reads by
    // itself from entry.start, crypto as entry.keys.
    bool Start(CZipStorage& storage, CZipCrypto& crypto, const EntryData& entry,
               std::uint32_t blockSize, const EntryData* next);
    bool IsRunning() const { return worker.joinable(); }
    // The next block (valid until the next call or Stop) and its size; waits for it. Rethrows the
    // failure met reading it, again on every later call.
    std::uint32_t Next(char*& data);
    // Ends the helper wherever it is; what it read of the current entry is dropped, what it read
    // of the next entry is kept for the Start that asks for it.
    void Stop();
    // Stops and drops the next entry's data too: the archive file is closed.
    void Discard();

private:
    struct Slot {
        CZipAutoBuffer bytes;
        std::uint32_t count = 0;
        std::exception_ptr failure;
    };
    // The next entry's data decrypted so far, in the last cells of the queue: every cell holds
    // a whole block but the entry's last.
    struct NextEntry {
        bool active = false;
        EntryData entry;  // as given to Start
        CZipCrypto keys;  // after the bytes decrypted so far
        std::uint32_t filled = 0;
        std::exception_ptr failure;  // reading at filled failed; nothing follows
    };

    void Work();
    bool AdoptNextEntry(const EntryData& entry) const;
    void PrepareCells();
    char* Cell(std::uint32_t index) { return cellBytes.GetBuffer() + index * blockSize; }
    std::uint32_t CellsFor(std::uint32_t bytes) const {
        return blockSize == 0 ? 0 : (bytes + blockSize - 1) / blockSize;
    }
    // Under the mutex: whether the helper has work.
    bool RingHasRoom() const { return !finished && BlocksHeld() < kSlotCount; }
    bool NextHasRoom() const {
        return next.active && !next.failure && next.filled < next.entry.bytes &&
               cellsUsed < cellCount;
    }
    // Slots the helper may not fill: ready ones and the one handed out last. Under the mutex.
    std::uint64_t BlocksHeld() const { return produced - (taken == 0 ? 0 : taken - 1); }

    std::mutex mutex;
    std::condition_variable changed;
    std::array<Slot, kSlotCount> slots;
    std::uint64_t produced = 0;  // blocks filled by the helper
    std::uint64_t taken = 0;     // blocks handed out; the last one is still being read
    bool stopping = false;
    bool finished = false;  // the current entry's last block (or a failed one) is produced
    bool readerWaiting = false;
    bool helperWaiting = false;
    CZipStorage* storage = nullptr;
    CZipCrypto* crypto = nullptr;
    std::uint64_t position = 0;  // of the current entry's next block in the file
    std::uint32_t bytesLeft = 0;
    std::uint32_t blockSize = 0;

    // The queue of cells: cellsUsed cells from cellHead on, the one handed out last included
    // while readerHoldsCell. The cells after that one that hold adoptedBytes are the current
    // entry's first bytes, read ahead while the entry before was extracted; the rest are the
    // next entry's.
    CZipAutoBuffer cellBytes;
    std::uint32_t cellCount = 0;
    std::uint32_t cellHead = 0;
    std::uint32_t cellsUsed = 0;
    bool readerHoldsCell = false;
    std::uint32_t adoptedBytes = 0;     // not handed out yet
    std::exception_ptr adoptedFailure;  // met right after the adopted bytes

    NextEntry next;
    std::thread worker;
};
