// One entry at a time on its way from the archive to its file (or only checked), fed one input
// block at a time by its owner, so that a worker thread can carry several entries side by side and
// decrypt their blocks together.
#pragma once

#include <cstdint>
#include <string>

#include "zip/ZipArchive.h"
#include "zip/ZipEntryInput.h"
#include "zip/ZipEntryPump.h"
#include "zip/ZipEntrySink.h"

// Told of every block a lane writes; false stops the entry.
class CZipLaneObserver {
public:
    virtual bool Written(std::uint16_t entryIndex, std::uint32_t n) = 0;

protected:
    ~CZipLaneObserver() = default;
};

// A lane reads the archive through a reader of its own (its own file handle) and the entry pump,
// with every check of in-order extraction; only the input blocks come from the lane's owner. Any
// exception leaves the entry to Abandon.
class CZipEntryLane final : private CZipBlockObserver {
public:
    CZipEntryLane() { reader.SetEntryInput(&input); }

    // Opens the archive again for this lane; false when that fails.
    bool Open(const std::string& archivePath, const std::string& password);
    bool IsBusy() const { return index >= 0; }
    std::uint16_t Index() const { return static_cast<std::uint16_t>(index); }

    // Opens entry entryIndex and creates its file at target after making the folders on its way.
    // Throws as extraction would.
    void BeginExtract(std::uint16_t entryIndex, const std::string& target, std::uint32_t blockBytes,
                      CZipLaneObserver& observer);
    // Opens entry entryIndex to read and check it, writing nothing.
    void BeginCheck(std::uint16_t entryIndex, std::uint32_t blockBytes, CZipLaneObserver& observer);
    // Whether the entry's data goes on and its next input block is wanted: after a drain that
    // used up the last block, or before the first drain when the entry has data.
    bool WantsInput() const { return reader.EntryInputWanted() || (!fed && input.Left() > 0); }
    // The entry's data not read yet: the rest of its decryption chain.
    std::uint32_t InputLeft() const { return input.Left(); }
    // Reads the next input block as the file holds it; DecryptTogether follows.
    void ReadInput() {
        input.ReadBlock();
        fed = true;
    }
    // Decrypts the input blocks just read by count lanes, up to kMaxTogether chains in one loop:
    // independent chains side by side cost about one each up to that many.
    static constexpr unsigned kMaxTogether = 4;
    static void DecryptTogether(CZipEntryLane* const* lanes, unsigned count);

    // Drains the pump: End follows when the data has ended, ReadInput when it goes on, and
    // Abandon when it was stopped.
    CZipEntryPump::Drained Drain() { return pump.Drain(); }
    // Closes the entry with its checks, time and attributes: true when extracted whole.
    bool End();
    // Closes an entry that failed or was stopped, without checks.
    void Abandon();
    bool FileCreated() const { return fileSink.Created(); }

private:
    // The owner's blocks: read and decrypted by the owner, handed to the reader once each.
    class FedInput final : public CZipFileInput {
    public:
        void Open(const CZipOpenedEntry& entry) override;
        std::uint32_t Next(char*& block) override;
        void ReadBlock() { ReadRaw(); }
        std::uint32_t Left() const { return BytesLeft(); }
        static void DecryptTogether(FedInput* const* inputs, unsigned count);

    private:
        std::uint32_t fedBytes = 0;
    };

    void Begin(std::uint16_t entryIndex, CZipEntrySink& sink, std::uint32_t blockBytes,
               CZipLaneObserver& observer);
    bool Written(std::uint32_t n) override { return owner->Written(Index(), n); }

    CZipArchive reader;
    FedInput input;
    CZipFileSink fileSink;
    CZipCheckSink checkSink;
    CZipEntryPump pump;
    CZipLaneObserver* owner = nullptr;
    int index = -1;
    bool fed = false;  // the open entry has had an input block
};
