// A lane of the extract-ahead workers: one entry pumped block by block, its input fed by the
// worker.
#include "zip/ZipEntryLane.h"

#include <algorithm>

void CZipEntryLane::FedInput::Open(const CZipOpenedEntry& entry) {
    CZipFileInput::Open(entry);
    fedBytes = 0;
}

std::uint32_t CZipEntryLane::FedInput::Next(char*& block) {
    const std::uint32_t count = fedBytes;
    fedBytes = 0;
    block = Block();
    return count;
}

namespace {

// The first count bytes of N chains in one loop.
template <std::size_t N>
void DecodeCommon(CZipCrypto* const* keys, char* const* blocks, std::uint32_t count) {
    CZipCrypto* keysN[N];
    char* blocksN[N];
    std::copy(keys, keys + N, keysN);
    std::copy(blocks, blocks + N, blocksN);
    CZipCrypto::DecodeMany<N>(keysN, blocksN, count);
}

}  // namespace

void CZipEntryLane::FedInput::DecryptTogether(FedInput* const* inputs, unsigned count) {
    CZipCrypto* keys[kMaxTogether];
    char* blocks[kMaxTogether];
    std::uint32_t common = 0;
    unsigned chains = 0;
    for (unsigned i = 0; i < count; ++i) {
        FedInput& input = *inputs[i];
        input.fedBytes = input.RawBytes();
        if (input.Keys() == nullptr) continue;
        common = chains == 0 ? input.RawBytes() : std::min(common, input.RawBytes());
        keys[chains] = input.Keys();
        blocks[chains++] = input.Block();
    }
    if (chains == 0) return;
    if (chains == 1) common = 0;  // a lone chain gains nothing from the shared loop
    if (chains == 2) DecodeCommon<2>(keys, blocks, common);
    if (chains == 3) DecodeCommon<3>(keys, blocks, common);
    if (chains == 4) DecodeCommon<4>(keys, blocks, common);
    // The rest of a shorter (last) block, chain by chain.
    for (unsigned i = 0; i < count; ++i) {
        FedInput& input = *inputs[i];
        if (input.Keys() != nullptr)
            input.Keys()->Decode(input.Block() + common, input.RawBytes() - common);
    }
}

bool CZipEntryLane::Open(const std::string& archivePath, const std::string& password) {
    try {
        reader.OpenArchive(archivePath);
    } catch (const CException&) {
        return false;
    }
    return reader.SetArchivePassword(password.c_str());
}

void CZipEntryLane::BeginExtract(std::uint16_t entryIndex, const std::string& target_,
                                 std::uint32_t blockBytes, CZipLaneObserver& observer) {
    target = target_;
    fileSink.SetTarget(target);
    Begin(entryIndex, fileSink, blockBytes, observer);
}

void CZipEntryLane::BeginCheck(std::uint16_t entryIndex, std::uint32_t blockBytes,
                               CZipLaneObserver& observer) {
    target.clear();
    fileSink.SetTarget({});
    Begin(entryIndex, checkSink, blockBytes, observer);
}

void CZipEntryLane::Begin(std::uint16_t entryIndex, CZipEntrySink& sink, std::uint32_t blockBytes,
                          CZipLaneObserver& observer) {
    index = entryIndex;
    owner = &observer;
    if (!pump.Begin(reader, entryIndex, sink, blockBytes, *this))
        reader.ThrowArchiveError(CZipException::badZipFile);
}

void CZipEntryLane::DecryptTogether(CZipEntryLane* const* lanes, unsigned count) {
    FedInput* inputs[kMaxTogether];
    for (unsigned i = 0; i < count; ++i) inputs[i] = &lanes[i]->input;
    FedInput::DecryptTogether(inputs, count);
}

bool CZipEntryLane::End() {
    const bool extracted = pump.End(target) == 1;
    index = -1;
    return extracted;
}

void CZipEntryLane::Abandon() {
    pump.Abandon();
    index = -1;
}
