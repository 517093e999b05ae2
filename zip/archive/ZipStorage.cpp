// The archive file as the reader sees it.
#include "zip/archive/ZipStorage.h"

#include "platform/File.h"
#include "zip/archive/ZipException.h"

void CZipStorage::Open(const std::string& path, bool readOnly_, std::uint32_t volumeSize) {
    fileInUse = &archiveFile;
    readOnly = readOnly_;
    unsigned access = readOnly ? CFile::modeRead : CFile::modeReadWrite;
    archiveFile.Open(path, access | CFile::shareDenyWrite, true);
    volumeMode = volumeSize == 0 ? undecidedRemovable : undecidedNumbered;
}

std::string CZipStorage::Close(bool afterException) {
    std::string path = GetFilePath();
    if (fileInUse != nullptr) {
        if (afterException) {
            archiveFile.Close();
        } else {
            if (!readOnly && volumeMode == singleVolume && !archiveFile.IsClosed())
                archiveFile.Flush();
            archiveFile.Close();
        }
    }
    currentVolume = -1;
    volumeMode = singleVolume;
    fileInUse = nullptr;
    return path;
}

std::uint32_t CZipStorage::Read(void* buffer, std::uint32_t n, bool /*whole*/) {
    if (n == 0) return 0;
    // Single volume only: there is no next volume to continue on, so short is damaged.
    std::uint32_t got = fileInUse->Read(buffer, n);
    if (got != n) ThrowError(CZipException::badZipFile);
    return got;
}

void CZipStorage::UpdateVolumeMode(std::uint16_t thisDisk) {
    // Multi-volume archives are refused before the archive counts as open.
    if (thisDisk != 0) ThrowError(CZipException::badZipFile);
    currentVolume = thisDisk;
    volumeMode = singleVolume;
}

void CZipStorage::ChangeVolume(std::uint16_t disk) {
    if (static_cast<int>(disk) != currentVolume) ThrowError(CZipException::badZipFile);
}

void CZipStorage::ThrowError(int cause) const { throw CZipException(cause, GetFilePath()); }
