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

void CZipEntryLane::FedInput::DecryptBlock() {
    Decrypt();
    fedBytes = RawBytes();
}

void CZipEntryLane::FedInput::DecryptTogether(FedInput& first, FedInput& second) {
    if (first.Keys() == nullptr || second.Keys() == nullptr) {
        first.DecryptBlock();
        second.DecryptBlock();
        return;
    }
    const std::uint32_t common = std::min(first.RawBytes(), second.RawBytes());
    CZipCrypto::DecodeTwo(*first.Keys(), first.Block(), *second.Keys(), second.Block(), common);
    first.Keys()->Decode(first.Block() + common, first.RawBytes() - common);
    second.Keys()->Decode(second.Block() + common, second.RawBytes() - common);
    first.fedBytes = first.RawBytes();
    second.fedBytes = second.RawBytes();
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

void CZipEntryLane::DecryptTogether(CZipEntryLane& first, CZipEntryLane& second) {
    FedInput::DecryptTogether(first.input, second.input);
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
