// A lane of the extract-ahead workers: one entry pumped block by block from a ring of input blocks
// that the workers read and decrypt ahead.
#include "zip/engine/ZipEntryLane.h"

#include <algorithm>

// Every slot gets a block of the entry's blockBytes, and all counts start at zero, so the ring
// begins empty at slot 0.
void CZipEntryLane::RingInput::Open(const CZipOpenedEntry& entry) {
    CZipFileInput::Open(entry);
    for (CZipAutoBuffer& block : blocks) block.Allocate(entry.blockBytes);
    first = ready = pending = drainable = handed = 0;
}

std::uint32_t CZipEntryLane::RingInput::Next(char*& block) {
    // Zero ends this drain's blocks, not the entry's data: blocks published since TakeReady wait
    // for the next drain.
    if (handed == drainable) return 0;
    // Slots follow first in ring order: for example, first 3 with one block handed gives slot (3 +
    // 1) % 4 = 0.
    const unsigned slot = (first + handed++) % kRingBlocks;
    block = blocks[slot].GetBuffer();
    return lengths[slot];
}

void CZipEntryLane::RingInput::ReleaseDrained() {
    // Only handed blocks leave, and blocks published during the drain stay counted in ready: for
    // example, first 2, ready 3 and handed 2 give first 0 and ready 1.
    first = (first + handed) % kRingBlocks;
    ready -= handed;
    drainable = handed = 0;
}

namespace {

// The first count bytes of chains (2 to N) in one loop.
template <std::size_t N>
void DecodeCommon(unsigned chains, CZipCrypto* const* keys, char* const* blocks,
                  std::uint32_t count) {
    // Picks the instantiation whose N equals chains, so 3 chains with N 4 recurse to N 3; below 2
    // chains nothing is decoded.
    if (chains < N) {
        if constexpr (N > 2) DecodeCommon<N - 1>(chains, keys, blocks, count);
        return;
    }
    CZipCrypto* keysN[N];
    char* blocksN[N];
    std::copy(keys, keys + N, keysN);
    std::copy(blocks, blocks + N, blocksN);
    CZipCrypto::DecodeMany<N>(keysN, blocksN, count);
}

}  // namespace

void CZipEntryLane::RingInput::DecryptTogether(RingInput* const* inputs, unsigned count) {
    // Encrypted blocks shortest first, so that every stretch runs as many chains as still have
    // bytes there: a short last block of one entry leaves the others sharing the loop.
    struct Chain {
        CZipCrypto* keys;
        char* block;
        std::uint32_t bytes;
    };
    Chain chain[kMaxTogether];
    unsigned chains = 0;
    for (unsigned i = 0; i < count; ++i) {
        RingInput& input = *inputs[i];
        // Entries without keys are not encrypted and take no part; the block used is the pending
        // slot that ReserveBlock chose.
        if (input.Keys() == nullptr) continue;
        chain[chains++] = {input.Keys(), input.blocks[input.pending].GetBuffer(),
                           input.lengths[input.pending]};
    }
    // An insertion sort by length, over at most kMaxTogether chains.
    for (unsigned i = 1; i < chains; ++i)
        for (unsigned j = i; j > 0 && chain[j].bytes < chain[j - 1].bytes; --j)
            std::swap(chain[j], chain[j - 1]);
    std::uint32_t done = 0;
    // Each stretch runs from done to the next length, over the chains at least that long: for
    // example, lengths 100, 300 and 300 run bytes 0-100 on three chains and 100-300 on two, and
    // the repeated 300 is skipped.
    for (unsigned first = 0; first < chains; ++first) {
        const std::uint32_t until = chain[first].bytes;
        if (until == done) continue;
        const unsigned together = chains - first;
        if (together == 1) {
            chain[first].keys->Decode(chain[first].block + done, until - done);
        } else {
            CZipCrypto* keys[kMaxTogether];
            char* blocks[kMaxTogether];
            for (unsigned n = 0; n < together; ++n) {
                keys[n] = chain[first + n].keys;
                blocks[n] = chain[first + n].block + done;
            }
            DecodeCommon<kMaxTogether>(together, keys, blocks, until - done);
        }
        done = until;
    }
}

bool CZipEntryLane::Open(const std::string& archivePath, const std::string& password) {
    // A failed opening returns false rather than throwing; otherwise the password's result
    // decides.
    try {
        reader.OpenArchive(archivePath);
    } catch (const CException&) {
        return false;
    }
    return reader.SetArchivePassword(password.c_str());
}

void CZipEntryLane::BeginExtract(std::uint16_t entryIndex, const std::string& target,
                                 std::uint32_t blockBytes, CZipLaneObserver& observer) {
    fileSink.SetTarget(target);
    Begin(entryIndex, fileSink, blockBytes, observer);
}

void CZipEntryLane::BeginCheck(std::uint16_t entryIndex, std::uint32_t blockBytes,
                               CZipLaneObserver& observer) {
    fileSink.SetTarget({});
    Begin(entryIndex, checkSink, blockBytes, observer);
}

void CZipEntryLane::Begin(std::uint16_t entryIndex, CZipEntrySink& sink, std::uint32_t blockBytes,
                          CZipLaneObserver& observer) {
    // These are set before the pump starts, so Written reports blocks under this entry to this
    // observer.
    index = entryIndex;
    owner = &observer;
    if (!pump.Begin(reader, entryIndex, sink, blockBytes, *this))
        reader.ThrowArchiveError(CZipException::badZipFile);
}

void CZipEntryLane::DecryptTogether(CZipEntryLane* const* lanes, unsigned count) {
    RingInput* inputs[kMaxTogether];
    for (unsigned i = 0; i < count; ++i) inputs[i] = &lanes[i]->input;
    RingInput::DecryptTogether(inputs, count);
}

// Only a pump result of 1 counts as extracted whole.
bool CZipEntryLane::End() { return pump.End() == 1; }

void CZipEntryLane::Abandon() { pump.Abandon(); }
