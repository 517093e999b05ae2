// One entry at a time on its way from the archive to its file, fed one input block at a time, so
// that a worker thread can carry two entries side by side and decrypt their blocks together.
#pragma once

#include <cstdint>
#include <string>

#include "zip/ZipArchive.h"
#include "zip/ZipAutoBuffer.h"
#include "zip/ZipFile.h"

// A lane reads the archive through a reader of its own (its own file handle), with the same
// entry checks as ExtractEntry: OpenEntry, ReadEntryData and CloseEntry do the work, only the
// input blocks come from the lane's owner. Any exception leaves the entry to Abandon.
class CZipEntryLane {
public:
    CZipEntryLane() { archive.inputFedByOwner = true; }

    // Opens the archive again for this lane; false when that fails.
    bool Open(const std::string& archivePath, const std::string& password);
    bool IsBusy() const { return index >= 0; }
    std::uint16_t Index() const { return static_cast<std::uint16_t>(index); }

    // Opens entry index and creates its file at target after making the folders on its way;
    // with an empty target the data is only checked. Throws as extraction would.
    void Begin(std::uint16_t entryIndex, const std::string& target);
    // Whether the entry's data goes on and its next input block is wanted.
    bool WantsInput() const;
    // Reads the next input block as the file holds it; Decrypt (or DecryptTogether) follows.
    void ReadInput() { inputBytes = archive.ReadRawInput(); }
    void Decrypt();
    // Decrypts both lanes' input blocks in one loop: two independent chains cost about one.
    static void DecryptTogether(CZipEntryLane& first, CZipEntryLane& second);

    // Inflates (or copies) the input it holds, writes the output in blocks of up to blockBytes
    // and tells observer of each; its answer false stops the entry unless all its bytes are out.
    // Then End follows when the data has ended, ReadInput when it goes on, and Abandon when it
    // was stopped.
    enum class Drained { wantsInput, ended, stopped };
    Drained Drain(std::uint32_t blockBytes, CZipBlockObserver& observer);
    // Closes the entry with its checks, time and attributes: true when extracted whole.
    bool End();
    // Closes an entry that failed or was stopped, without checks.
    void Abandon();
    bool FileCreated() const { return fileCreated; }

private:
    bool IsEncrypted() const;
    char* Input() { return archive.info.inputBuffer.GetBuffer(); }

    CZipArchive archive;
    CZipFile output;
    CZipAutoBuffer outputBlock;
    std::string target;
    int index = -1;
    bool fileCreated = false;
    std::uint32_t inputBytes = 0;
    std::uint32_t writtenBytes = 0;
};
