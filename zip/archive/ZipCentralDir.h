// The end record and the entry list of an open archive, and where the archive starts in its file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zip/archive/ZipAutoBuffer.h"
#include "zip/archive/ZipFileHeader.h"

class CZipStorage;

class CZipCentralDir {
public:
    static constexpr std::uint32_t kSearchBufferSize = 32768;
    // The most of the central directory read at once.
    static constexpr std::uint32_t kDirectoryChunkBytes = 1u << 20;

    CZipCentralDir() = default;
    virtual ~CZipCentralDir() = default;
    CZipCentralDir(const CZipCentralDir&) = delete;
    CZipCentralDir& operator=(const CZipCentralDir&) = delete;

    void SetStorage(CZipStorage* storage_) { storage = storage_; }
    // Forgets everything read; the state of a freshly opened archive.
    void Init();
    void Clear();

    // Finds the end record, reads it and every central header; raises 116 or 101.
    void Read();
    // The file position of the last end-record signature within the last 65557 bytes.
    std::uint64_t LocateEndRecord();

    // Positions the storage at the data of entry index after checking its local header (101).
    void OpenEntryHeader(std::uint16_t index);
    // Checks the data descriptor of an entry read to its end (101), then forgets the entry.
    void CloseEntryHeader(bool checkDescriptor);

    std::uint16_t GetEntryCount() const { return static_cast<std::uint16_t>(headers.size()); }
    const CZipFileHeader& GetHeader(std::uint16_t index) const { return *headers[index]; }
    CZipFileHeader* GetOpenedEntry() const { return openedEntry; }
    std::uint64_t GetBytesBeforeArchive() const { return bytesBeforeArchive; }
    std::uint64_t GetEndRecordPosition() const { return endRecordPosition; }
    const CZipAutoBuffer& GetComment() const { return archiveComment; }

    // Entry names read from the archive become UTF-8 with "\" separators
    // (zip/format/ZipEntryName.h).
    static void ConvertEntryName(CZipFileHeader& header);

private:
    void ReadHeaders();
    void SortHeaders();

    std::uint32_t endSignature = 0;
    CZipAutoBuffer archiveComment;
    CZipAutoBuffer localExtraField;
    CZipFileHeader* openedEntry = nullptr;
    std::uint64_t openedEntryDataEnd = 0;
    CZipStorage* storage = nullptr;
    std::vector<std::unique_ptr<CZipFileHeader>> headers;
    std::uint64_t endRecordPosition = 0;
    std::uint64_t bytesBeforeArchive = 0;
    std::uint16_t thisDisk = 0;
    std::uint16_t diskWithDirectory = 0;
    std::uint16_t entriesOnThisDisk = 0;
    std::uint16_t entryCount = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    bool directoryOnDisk = false;
};
