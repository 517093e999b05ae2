// One entry at a time on its way from the archive to its file (or only checked), its input blocks
// read and decrypted ahead into a small ring by whichever worker thread gets to it, and drained by
// another (or the same) one: the decryption chain of an entry runs on while its blocks are
// inflated and written.
#pragma once

#include <cstdint>
#include <string>

#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipEntryInput.h"
#include "zip/archive/ZipEntryPump.h"
#include "zip/archive/ZipEntrySink.h"

// Told of every block a lane writes; false stops the entry.
class CZipLaneObserver {
public:
    virtual bool Written(std::uint16_t entryIndex, std::uint32_t n) = 0;

protected:
    ~CZipLaneObserver() = default;
};

// A lane reads the archive through a reader of its own (its own file handle) and the entry pump,
// with every check of in-order extraction; only the input blocks come through the ring. Any
// exception leaves the entry to Abandon.
//
// Two sides may work on a lane at once: the reading side (ReadInput, then DecryptTogether) and
// the draining side (Drain). Everything else, and every call marked "under the owner's lock",
// needs the lane to itself or the owner's lock: the ring's counts are the owner's to guard.
class CZipEntryLane final : private CZipBlockObserver {
public:
    // Input blocks decrypted ahead of the drain, at most.
    static constexpr unsigned kRingBlocks = 4;

    CZipEntryLane() { reader.SetEntryInput(&input); }

    // Opens the archive again for this lane; false when that fails.
    bool Open(const std::string& archivePath, const std::string& password);

    // Opens entry entryIndex and creates its file at target after making the folders on its way.
    // Throws as extraction would.
    void BeginExtract(std::uint16_t entryIndex, const std::string& target, std::uint32_t blockBytes,
                      CZipLaneObserver& observer);
    // Opens entry entryIndex to read and check it, writing nothing.
    void BeginCheck(std::uint16_t entryIndex, std::uint32_t blockBytes, CZipLaneObserver& observer);

    // Under the owner's lock, while no block is being read: the entry's data not read yet (the
    // rest of its decryption chain) and whether the ring has room for its next block.
    std::uint32_t InputLeft() const { return input.Left(); }
    bool MayReadAhead() const { return input.Left() > 0 && input.Ready() < kRingBlocks; }
    // Under the owner's lock: blocks decrypted and not drained yet.
    unsigned Ready() const { return input.Ready(); }

    // The reading side: under the owner's lock ReserveBlock, then ReadInput reads the next input
    // block into the ring as the file holds it, DecryptTogether decrypts it, and (under the lock)
    // Publish hands it to the draining side.
    void ReserveBlock() { input.ReserveBlock(); }
    void ReadInput() { input.ReadAhead(); }
    // Decrypts the blocks just read by count lanes, up to kMaxTogether chains in one loop:
    // independent chains side by side cost about one each up to that many.
    static constexpr unsigned kMaxTogether = 4;
    static void DecryptTogether(CZipEntryLane* const* lanes, unsigned count);
    void Publish() { input.Publish(); }

    // The draining side: under the owner's lock TakeReady, then Drain over the blocks ready then,
    // then under the lock ReleaseDrained. End follows when the data has ended, Abandon when it was
    // stopped.
    void TakeReady() { input.TakeReady(); }
    CZipEntryPump::Drained Drain() { return pump.Drain(); }
    void ReleaseDrained() { input.ReleaseDrained(); }

    // Closes the entry with its checks, time and attributes: true when extracted whole.
    bool End();
    // Closes an entry that failed or was stopped, without checks.
    void Abandon();
    bool FileCreated() const { return fileSink.Created(); }

private:
    // The ring: blocks read and decrypted ahead, handed to the reader once each in file order.
    class RingInput final : public CZipFileInput {
    public:
        void Open(const CZipOpenedEntry& entry) override;
        std::uint32_t Next(char*& block) override;
        std::uint32_t Left() const { return BytesLeft(); }
        unsigned Ready() const { return ready; }
        void ReserveBlock() { pending = (first + ready) % kRingBlocks; }
        void ReadAhead() { lengths[pending] = ReadRawInto(blocks[pending].GetBuffer()); }
        void Publish() { ++ready; }
        void TakeReady() {
            drainable = ready;
            handed = 0;
        }
        void ReleaseDrained();
        static void DecryptTogether(RingInput* const* inputs, unsigned count);

    private:
        CZipAutoBuffer blocks[kRingBlocks];
        std::uint32_t lengths[kRingBlocks] = {};  // of each block's data
        unsigned first = 0;                       // the oldest ready block
        unsigned ready = 0;                       // decrypted, not drained
        unsigned pending = 0;                     // the block being read and decrypted
        unsigned drainable = 0;                   // ready when the drain began
        unsigned handed = 0;                      // of those, given to the reader
    };

    void Begin(std::uint16_t entryIndex, CZipEntrySink& sink, std::uint32_t blockBytes,
               CZipLaneObserver& observer);
    bool Written(std::uint32_t n) override { return owner->Written(index, n); }

    CZipArchive reader;
    RingInput input;
    CZipFileSink fileSink;
    CZipCheckSink checkSink;
    CZipEntryPump pump;
    CZipLaneObserver* owner = nullptr;
    std::uint16_t index = 0;
};
