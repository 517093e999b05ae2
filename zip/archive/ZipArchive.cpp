// Opening and closing an archive, entry information and the password.
#include "zip/archive/ZipArchive.h"

#include <cstring>

#include "platform/FileSystem.h"

CZipArchive::CZipArchive() {
    centralDir.SetStorage(&storage);
    info.stream.zalloc = &CZipPtrList::Allocate;
    info.stream.zfree = &CZipPtrList::Free;
    info.stream.opaque = &zlibBlocks;
}

void CZipArchive::OpenArchive(const std::string& path, int mode, std::uint32_t volumeSize) {
    if (storage.IsOpen()) return;
    storage.Open(path, mode == ModeOpenReadOnly, volumeSize);
    archiveFullPath = platform::FullPath(path);
    password.Release();
    openedEntryState = 0;
    zlibBlocks.FreeAll();
    centralDir.Clear();
    centralDir.Init();
    centralDir.Read();
}

void CZipArchive::CloseArchive(int afterExceptionMode, bool updateTimeStamp) {
    if (!storage.IsOpen() && (afterExceptionMode == afterNothing || !storage.IsFileOpen())) return;
    // Work done ahead that the caller never reached goes before the file does, and nothing read
    // ahead of this file may reach another archive.
    chosenInput->ArchiveClosing();
    if (openedEntryState == -1) CloseEntry({}, afterExceptionMode != afterNothing);
    // A directory that was read is on disk already: there is nothing to write.
    std::int64_t newest = -1;
    if (updateTimeStamp)
        for (std::uint16_t i = 0; i < GetEntryCount(); ++i)
            newest = std::max(newest, centralDir.GetHeader(i).GetModificationTime());
    centralDir.Clear();
    // The next archive's first entry must not be taken for this one's chain.
    solid.expectedEntry.reset();
    solid.failedGroupStart.reset();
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

std::string CZipArchive::GetPassword() const {
    return std::string(password.GetBuffer() ? password.GetBuffer() : "", password.GetSize());
}

bool CZipArchive::SetEntryInput(CZipEntryInput* input) {
    if (openedEntryState != 0) return false;
    chosenInput = input != nullptr ? input : &fileInput;
    return true;
}

bool CZipArchive::SetArchivePassword(const char* newPassword) {
    if (openedEntryState != 0) return false;
    password.Release();
    if (newPassword == nullptr) return true;
    std::size_t length = std::strlen(newPassword);
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(newPassword[i]) >= 0x80) return false;
    if (length != 0)
        std::memcpy(password.Allocate(static_cast<std::uint32_t>(length)), newPassword, length);
    return true;
}

void CZipArchive::ThrowArchiveError(int cause, bool fromZlib) const {
    if (fromZlib) cause = CZipException::CauseFromZlib(cause);
    throw CZipException(cause, storage.IsOpen() ? storage.GetFilePath() : std::string());
}

void CZipArchive::CheckInflateResult(int result) const {
    if (result != Z_OK && result != Z_NEED_DICT) ThrowArchiveError(result, true);
}
