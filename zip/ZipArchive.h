// The archive object callers hold: opens an archive at the end of any file and extracts entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zip/ZipAutoBuffer.h"
#include "zip/ZipCallback.h"
#include "zip/ZipCentralDir.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipException.h"
#include "zip/ZipExtractAhead.h"
#include "zip/ZipFileHeader.h"
#include "zip/ZipInternalInfo.h"
#include "zip/ZipPtrList.h"
#include "zip/ZipReadAhead.h"
#include "zip/ZipStorage.h"

class CZipArchive {
public:
    // Only the reading modes: this reader neither creates nor updates archives.
    enum OpenMode { ModeOpen = 0, ModeOpenReadOnly = 1 };
    enum CloseMode { afterNothing = 0, afterException = 1, afterExceptionWrite = 2 };
    static constexpr std::uint32_t kDefaultBufferSize = 65536;

    CZipArchive();
    virtual ~CZipArchive() = default;
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Does nothing when already open. CFileException when the file cannot be opened,
    // CZipException when it holds no readable archive.
    void OpenArchive(const std::string& path, int mode = ModeOpenReadOnly,
                     std::uint32_t volumeSize = 0);
    void CloseArchive(int afterExceptionMode = afterNothing, bool updateTimeStamp = false);
    bool IsClosed() const { return !storage.IsOpen(); }

    std::uint16_t GetEntryCount() const { return centralDir.GetEntryCount(); }
    bool GetEntryInfo(CZipFileHeader& header, std::uint16_t index) const;
    std::uint64_t GetBytesBeforeArchive() const { return centralDir.GetBytesBeforeArchive(); }
    const CZipAutoBuffer& GetArchiveComment() const { return centralDir.GetComment(); }
    std::string GetArchivePath() const;

    // None (nullptr) or an empty text clears the password; false when an entry is open or a
    // byte is 0x80 or above (then the password is cleared).
    bool SetArchivePassword(const char* password);
    void SetActionCallback(CZipActionCallback* callback = nullptr, int kinds = CallbackExtract) {
        callbacks.Set(callback, kinds);
    }
    CZipActionCallback* GetActionCallback(int kind) const { return callbacks.Get(kind); }

    // Writes entry index below targetFolder (empty: the current folder). True when written and
    // every check passed; false when it cannot be opened or closing reports a problem.
    bool ExtractEntry(std::uint16_t index, const std::string& targetFolder, bool fullPath = true,
                      const std::string& newName = {},
                      std::uint32_t bufferSize = kDefaultBufferSize);
    // After ExtractEntry returned false: true when the entry's data was written whole and
    // checked and only its file's time or attributes could not be set (CloseEntry gave -2).
    bool LastEntryMissedOnlyTimeOrAttributes() const { return lastCloseResult == -2; }
    // True when the entry name (or newName) names a plain file or folder below the target
    // folder; ExtractEntry refuses any other with cause 117 before writing anything.
    bool StaysInsideTarget(const std::string& entryName, bool fullPath = true,
                           const std::string& newName = {}) const;
    std::string BuildTargetPath(const std::string& entryName, const std::string& targetFolder,
                                bool fullPath, const std::string& newName = {}) const;

    // Reads entry index to its end and checks it without writing it anywhere; later entries are
    // checked ahead on other threads, as ExtractEntry extracts them. Returns what CloseEntry
    // returns, with producedBytes the entry's bytes read; throws as reading does (the entry is
    // then left open, as after ReadEntryData).
    int CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                   std::uint32_t bufferSize = kDefaultBufferSize);

    bool OpenEntry(std::uint16_t index);
    std::uint32_t ReadEntryData(void* buffer, std::uint32_t n);
    // 1 complete and correct, -1 not read to its end, -2 time or attributes not set,
    // 0 no entry open.
    int CloseEntry(const std::string& targetPath = {}, bool afterExceptionFlag = false);

    // Creates a folder and its missing parents.
    static bool ForceFolder(const std::string& path);
    // 0 missing, -1 a folder, 1 a file.
    static int FileExists(const std::string& path);

    // Raises the cause (mapped from a zlib result when fromZlib) naming the archive file.
    [[noreturn]] void ThrowArchiveError(int cause, bool fromZlib = false) const;

private:
    friend class CZipExtractAhead;
    friend class CZipEntryLane;

    // How an entry's file is opened for writing, in order and by the lanes that write ahead.
    static constexpr unsigned kEntryFileFlags =
        CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite;

    // The engine that extracts entries after index ahead into targetFolder with blocks of
    // blockBytes and the current password; none when entries are not extracted ahead.
    CZipExtractAhead* ExtractAheadFor(std::uint16_t index, const std::string& targetFolder,
                                      std::uint32_t blockBytes, bool checkOnly);
    CZipExtractAhead::Plan MakeExtractAheadPlan(const std::string& absoluteFolder,
                                                std::uint32_t blockBytes, bool checkOnly) const;
    // Cuts a file written ahead to what the caller was told of before it stopped.
    void CutToReported(const std::string& targetPath, const CZipFileHeader& entry,
                       std::uint32_t reportedBytes) const;
    bool ExtractFileEntry(std::uint16_t index, const std::string& target, std::uint32_t bufferSize,
                          CZipActionCallback* callback, std::uint32_t reportedBytes);
    // The part of the target path that comes from the entry (or the new name).
    std::string EntryRelativePath(const std::string& entryName, bool fullPath,
                                  const std::string& newName) const;
    void CheckInflateResult(int result) const;
    void RefillInput();
    // Reads the open entry's next input block as the file holds it (still encrypted) and hands
    // it to inflate; returns its size.
    std::uint32_t ReadRawInput();
    std::optional<CZipReadAhead::EntryData> NextEncryptedEntryData(std::uint16_t index);
    bool SetTimeAndAttributes(const std::string& targetPath, const CZipFileHeader& entry) const;
    // Blocks that add up to no more than reportedBytes were reported already and are not again.
    int WriteEntryToFile(const std::string& targetPath, std::uint32_t bufferSize,
                         CZipActionCallback* callback, std::uint32_t reportedBytes);

    bool removeDriveLetter = true;
    CZipClbckStrg callbacks;
    CZipInternalInfo info;
    CZipStorage storage;
    CZipCentralDir centralDir;
    signed char openedEntryState = 0;  // 0 none, -1 extracting
    int lastCloseResult = 0;           // what CloseEntry gave the last file ExtractEntry wrote
    bool ignoreCrc = false;
    std::string rootPath;
    int archiveSystem = 0;
    CZipPtrList zlibBlocks;
    CZipAutoBuffer password;
    CZipCrypto crypto;
    // A lane's reader: its owner reads and decrypts each input block (ReadRawInput), reading
    // returns when the block is used up, and no helper thread reads ahead.
    bool inputFedByOwner = false;
    // Where the archive was opened, made absolute then: the workers open it again from any
    // current folder.
    std::string archiveFullPath;
    // Its workers use readers of their own, nothing of this object.
    std::optional<CZipExtractAhead> extractAhead;
    // Declared last: its thread ends before the storage and keys it uses go away.
    CZipReadAhead readAhead;
};
