// The archive file as the reader sees it: opening, whole reads that report a short archive, and
// the volume bookkeeping of a single-volume archive.
#pragma once

#include <cstdint>
#include <string>

#include "zip/archive/ZipAbstractFile.h"
#include "zip/archive/ZipFile.h"

class CZipStorage {
public:
    enum VolumeMode {
        singleVolume = 0,
        removableVolumes = 1,
        numberedVolumes = 2,
        undecidedRemovable = 3,  // set at opening: decided from the disk's type
        undecidedNumbered = 4,
    };

    CZipStorage() = default;
    virtual ~CZipStorage() = default;
    CZipStorage(const CZipStorage&) = delete;
    CZipStorage& operator=(const CZipStorage&) = delete;

    // Opens an existing archive for reading (read-only) or reading and writing; other writers
    // are denied. Throws CFileException.
    void Open(const std::string& path, bool readOnly, std::uint32_t volumeSize);
    // Closes the file; returns its path.
    std::string Close(bool afterException);

    // Reads n bytes; a short read (the archive ends early) raises cause 101.
    std::uint32_t Read(void* buffer, std::uint32_t n, bool whole);
    // Takes the disk number of the end record; any disk but 0 is a multi-volume archive,
    // which this reader does not support (cause 101).
    void UpdateVolumeMode(std::uint16_t thisDisk);
    // Only volume 0 exists in a single-volume archive.
    void ChangeVolume(std::uint16_t disk);

    bool IsOpen() const { return currentVolume != -1; }
    bool IsFileOpen() const { return fileInUse != nullptr && !fileInUse->IsClosed(); }
    bool IsReadOnly() const { return readOnly; }
    int GetCurrentVolume() const { return currentVolume; }
    CZipAbstractFile& File() { return *fileInUse; }
    std::string GetFilePath() const { return fileInUse ? fileInUse->GetFilePath() : std::string(); }

    [[noreturn]] void ThrowError(int cause) const;

private:
    CZipFile archiveFile;
    CZipAbstractFile* fileInUse = nullptr;
    int volumeMode = singleVolume;
    int currentVolume = -1;
    bool readOnly = false;
};
