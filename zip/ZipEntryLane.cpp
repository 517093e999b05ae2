// A lane of the extract-ahead workers: one entry read, decrypted, inflated, checked and written
// block by block.
#include "zip/ZipEntryLane.h"

#include <algorithm>

#include "platform/File.h"
#include "zip/ZipPathComponent.h"

bool CZipEntryLane::Open(const std::string& archivePath, const std::string& password) {
    try {
        archive.OpenArchive(archivePath);
    } catch (const CException&) {
        return false;
    }
    return archive.SetArchivePassword(password.c_str());
}

void CZipEntryLane::Begin(std::uint16_t entryIndex, const std::string& target_) {
    index = entryIndex;
    target = target_;
    fileCreated = false;
    inputBytes = writtenBytes = 0;
    if (!archive.OpenEntry(entryIndex)) archive.ThrowArchiveError(CZipException::badZipFile);
    if (target.empty()) return;
    CZipArchive::ForceFolder(CZipPathComponent(target).GetFolderPath());
    output.Open(target, CZipArchive::kEntryFileFlags, true);
    fileCreated = true;
}

bool CZipEntryLane::IsEncrypted() const {
    return archive.centralDir.GetOpenedEntry()->IsEncrypted();
}

bool CZipEntryLane::WantsInput() const { return archive.info.inputWanted; }

void CZipEntryLane::Decrypt() {
    if (IsEncrypted()) archive.crypto.Decode(Input(), inputBytes);
}

void CZipEntryLane::DecryptTogether(CZipEntryLane& first, CZipEntryLane& second) {
    if (!first.IsEncrypted() || !second.IsEncrypted()) {
        first.Decrypt();
        second.Decrypt();
        return;
    }
    const std::uint32_t common = std::min(first.inputBytes, second.inputBytes);
    CZipCrypto::DecodeTwo(first.archive.crypto, first.Input(), second.archive.crypto,
                          second.Input(), common);
    first.archive.crypto.Decode(first.Input() + common, first.inputBytes - common);
    second.archive.crypto.Decode(second.Input() + common, second.inputBytes - common);
}

CZipEntryLane::Drained CZipEntryLane::Drain(std::uint32_t blockBytes, CZipBlockObserver& observer) {
    if (outputBlock.GetSize() != blockBytes) outputBlock.Allocate(blockBytes);
    char* data = outputBlock.GetBuffer();
    for (;;) {
        // Written, reads end where ExtractEntry's blocks end, so that a short one ends the entry
        // here exactly where it ends there; only checked, the entry is read until nothing comes,
        // as CheckEntry reads it.
        const bool checkOnly = target.empty();
        const std::uint32_t wanted =
            checkOnly ? blockBytes : blockBytes - writtenBytes % blockBytes;
        const std::uint32_t count = archive.ReadEntryData(data, wanted);
        if (count > 0) {
            if (fileCreated) output.Write(data, count);
            writtenBytes += count;
            // A stop after the entry's last byte lets the entry end and be checked.
            if (!observer.Written(Index(), count) && archive.info.uncompressedLeft > 0)
                return Drained::stopped;
        }
        // Reading stopped for input: it goes on where it stopped, as if it had read the block
        // itself. Otherwise a short block ends the entry, as in WriteEntryToFile.
        if (WantsInput()) return Drained::wantsInput;
        if (checkOnly ? count == 0 : count != wanted) return Drained::ended;
    }
}

bool CZipEntryLane::End() {
    if (fileCreated) output.Close();
    const bool extracted = archive.CloseEntry(target, false) == 1;
    index = -1;
    return extracted;
}

void CZipEntryLane::Abandon() {
    if (fileCreated && !output.IsClosed()) {
        try {
            output.Close();
        } catch (const CException&) {
            // The file is judged by its entry's failure; closing it cannot add to that.
        }
    }
    archive.CloseEntry({}, true);
    index = -1;
}
