// Opening and closing an archive, entry information and the password.
#include "zip/ZipArchive.h"

#include <cstring>

#include "platform/FileSystem.h"

CZipArchive::CZipArchive() {
    // The central directory reads headers through this object's storage.
    centralDir.SetStorage(&storage);
    // zlib allocates through the block list, so that OpenArchive and CloseEntry can release
    // everything zlib left with one FreeAll.
    info.stream.zalloc = &CZipPtrList::Allocate;
    info.stream.zfree = &CZipPtrList::Free;
    info.stream.opaque = &zlibBlocks;
}

void CZipArchive::OpenArchive(const std::string& path, int mode, std::uint32_t volumeSize) {
    if (storage.IsOpen()) return;
    storage.Open(path, mode == ModeOpenReadOnly, volumeSize);
    archiveFullPath = platform::FullPath(path);
    // Reset everything left from an earlier archive before reading the new directory.
    password.Release();
    openedEntryState = 0;
    zlibBlocks.FreeAll();
    centralDir.Clear();
    centralDir.Init();
    archiveSystem = 0;
    rootPath.clear();
    centralDir.Read();
    // The first entry's system is kept only when it is one of the listed values; any other value,
    // or an empty archive, leaves 0.
    if (GetEntryCount() != 0) {
        int system = centralDir.GetHeader(0).GetSystem();
        if (system == 0 || system == 3 || system == 6 || system == 7 || system == 10)
            archiveSystem = system;
    }
}

void CZipArchive::CloseArchive(int afterExceptionMode, bool updateTimeStamp) {
    // After an exception the file may still be open while the storage counts as closed, and it is
    // closed anyway.
    if (!storage.IsOpen() && (afterExceptionMode == afterNothing || !storage.IsFileOpen())) return;
    // Work done ahead that the caller never reached goes before the file does.
    extractAhead.reset();
    if (openedEntryState == -1) CloseEntry({}, afterExceptionMode != afterNothing);
    // What was read ahead belongs to this file: none of it may reach another archive.
    readAhead.Discard();
    // A directory that was read is on disk already: there is nothing to write.
    std::int64_t newest = -1;
    // Collected before the directory is cleared. For example, entry times 100 and 250 give 250,
    // which is used for both file times; no entries leaves -1, and nothing is set.
    if (updateTimeStamp)
        for (std::uint16_t i = 0; i < GetEntryCount(); ++i)
            newest = std::max(newest, centralDir.GetHeader(i).GetModificationTime());
    centralDir.Clear();
    // Only afterException, not afterExceptionWrite, passes true.
    std::string path = storage.Close(afterExceptionMode == afterException);
    if (updateTimeStamp && !path.empty() && newest != -1)
        platform::SetFileTimes(path, newest, newest);
}

bool CZipArchive::GetEntryInfo(CZipFileHeader& header, std::uint16_t index) const {
    if (IsClosed() || index >= GetEntryCount()) return false;
    header = centralDir.GetHeader(index);
    return true;
}

std::string CZipArchive::GetArchivePath() const { return storage.GetFilePath(); }

bool CZipArchive::SetArchivePassword(const char* newPassword) {
    // An open entry's keys came from the current password.
    if (openedEntryState != 0) return false;
    password.Release();
    if (newPassword == nullptr) return true;
    std::size_t length = std::strlen(newPassword);
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(newPassword[i]) >= 0x80) return false;
    // An empty text allocates nothing, so a size of 0 means no password to OpenEntry.
    if (length != 0)
        std::memcpy(password.Allocate(static_cast<std::uint32_t>(length)), newPassword, length);
    return true;
}

void CZipArchive::ThrowArchiveError(int cause, bool fromZlib) const {
    if (fromZlib) cause = CZipException::CauseFromZlib(cause);
    throw CZipException(cause, storage.IsOpen() ? storage.GetFilePath() : std::string());
}

void CZipArchive::CheckInflateResult(int result) const {
    // Z_NEED_DICT passes here; ReadEntryData throws when the call makes no progress.
    if (result != Z_OK && result != Z_NEED_DICT) ThrowArchiveError(result, true);
}
