// A lane of the extract-ahead workers: one entry pumped block by block, its input fed by the
// worker.
#include "zip/ZipEntryLane.h"

#include <algorithm>

void CZipEntryLane::FedInput::Open(const CZipOpenedEntry& entry) {
    CZipFileInput::Open(entry);
    // Clears the count left from the previous entry so that its block is never handed to the new
    // entry's reader.
    fedBytes = 0;
}

std::uint32_t CZipEntryLane::FedInput::Next(char*& block) {
    // Each fed block goes to the reader once: the count is cleared here, so later calls return 0
    // until DecryptTogether feeds the next block.
    const std::uint32_t count = fedBytes;
    fedBytes = 0;
    block = Block();
    return count;
}

namespace {

// The first count bytes of chains (2 to N) in one loop.
template <std::size_t N>
void DecodeCommon(unsigned chains, CZipCrypto* const* keys, char* const* blocks,
                  std::uint32_t count) {
    // Too few chains for N steps down to N - 1; with N at 2 and fewer than two chains nothing is
    // decoded. Example: 3 chains with N of 4 run DecodeCommon<3>.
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

void CZipEntryLane::FedInput::DecryptTogether(FedInput* const* inputs, unsigned count) {
    // Encrypted blocks shortest first, so that every stretch runs as many chains as still have
    // bytes there: a short last block of one entry leaves the others sharing the loop.
    FedInput* chain[kMaxTogether];
    unsigned chains = 0;
    for (unsigned i = 0; i < count; ++i) {
        FedInput& input = *inputs[i];
        // Every input, encrypted or not, gets its block's length to hand over; only those with
        // keys join the decryption.
        input.fedBytes = input.RawBytes();
        if (input.Keys() != nullptr) chain[chains++] = &input;
    }
    // Insertion sort by raw block length, shortest first.
    for (unsigned i = 1; i < chains; ++i)
        for (unsigned j = i; j > 0 && chain[j]->RawBytes() < chain[j - 1]->RawBytes(); --j)
            std::swap(chain[j], chain[j - 1]);
    // Example: blocks of 100, 300 and 300 bytes decode bytes 0 to 100 as three chains, then 100 to
    // 300 as two; the third finds until equal to done and is skipped.
    std::uint32_t done = 0;
    for (unsigned first = 0; first < chains; ++first) {
        const std::uint32_t until = chain[first]->RawBytes();
        if (until == done) continue;
        const unsigned together = chains - first;
        if (together == 1) {
            chain[first]->Keys()->Decode(chain[first]->Block() + done, until - done);
        } else {
            CZipCrypto* keys[kMaxTogether];
            char* blocks[kMaxTogether];
            for (unsigned n = 0; n < together; ++n) {
                keys[n] = chain[first + n]->Keys();
                blocks[n] = chain[first + n]->Block() + done;
            }
            DecodeCommon<kMaxTogether>(together, keys, blocks, until - done);
        }
        done = until;
    }
}

bool CZipEntryLane::Open(const std::string& archivePath, const std::string& password) {
    // A failure to open becomes false; otherwise the result is whether the password was accepted.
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
    index = entryIndex;
    owner = &observer;
    // Lets WantsInput ask for the first block before the first drain.
    fed = false;
    if (!pump.Begin(reader, entryIndex, sink, blockBytes, *this))
        reader.ThrowArchiveError(CZipException::badZipFile);
}

void CZipEntryLane::DecryptTogether(CZipEntryLane* const* lanes, unsigned count) {
    FedInput* inputs[kMaxTogether];
    for (unsigned i = 0; i < count; ++i) inputs[i] = &lanes[i]->input;
    FedInput::DecryptTogether(inputs, count);
}

bool CZipEntryLane::End() {
    const bool extracted = pump.End() == 1;
    // Setting the index to -1 makes IsBusy false, so the lane can take another entry.
    index = -1;
    return extracted;
}

void CZipEntryLane::Abandon() {
    pump.Abandon();
    index = -1;
}
