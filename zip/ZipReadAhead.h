// Reads and decrypts one entry's data ahead of the inflating thread, in a few fixed blocks.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "zip/ZipAutoBuffer.h"

class CZipCrypto;
class CZipStorage;

// The decryption of an entry is one serial chain of about 9 ns per byte; a helper thread runs it
// while the calling thread inflates, checks and writes the blocks before. Memory stays bounded
// (kSlotCount blocks), the blocks come in file order, and a failure to read a block reaches the
// caller when, and only when, it asks for that block, as it would without the helper.
class CZipReadAhead {
  public:
    static constexpr std::uint32_t kSlotCount = 8;
    // A waiting side is woken once this many blocks are ready (or free), not for every block:
    // under Wine every wake-up is a round trip to the server.
    static constexpr std::uint32_t kWakeBlocks = 4;

    CZipReadAhead() = default;
    ~CZipReadAhead() { Stop(); }
    CZipReadAhead(const CZipReadAhead&) = delete;
    CZipReadAhead& operator=(const CZipReadAhead&) = delete;

    // Starts reading bytes bytes from the storage's position, in blocks of blockSize, decrypted
    // by crypto. Neither may be used by anyone else until Stop. False when no thread could be
    // started: the caller then reads by itself.
    bool Start(CZipStorage& storage, CZipCrypto& crypto, std::uint32_t bytes,
               std::uint32_t blockSize);
    bool IsRunning() const { return worker.joinable(); }
    // The next block (valid until the next call or Stop) and its size; waits for it. Rethrows the
    // failure met reading it, again on every later call.
    std::uint32_t Next(char*& data);
    // Ends the helper wherever it is; what it read ahead is dropped.
    void Stop();

  private:
    struct Slot {
        CZipAutoBuffer bytes;
        std::uint32_t count = 0;
        std::exception_ptr failure;
    };

    void Work();
    // Slots the helper may not fill: ready ones and the one handed out last. Under the mutex.
    std::uint64_t BlocksHeld() const { return produced - (taken == 0 ? 0 : taken - 1); }

    std::mutex mutex;
    std::condition_variable changed;
    std::array<Slot, kSlotCount> slots;
    std::uint64_t produced = 0;  // blocks filled by the helper
    std::uint64_t taken = 0;     // blocks handed out; the last one is still being read
    bool stopping = false;
    bool finished = false;  // the helper has returned
    bool readerWaiting = false;
    bool helperWaiting = false;
    CZipStorage* storage = nullptr;
    CZipCrypto* crypto = nullptr;
    std::uint32_t bytesLeft = 0;
    std::uint32_t blockSize = 0;
    std::thread worker;
};
