// The archive object callers hold: opens an archive at the end of any file and extracts entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zip/archive/ZipAutoBuffer.h"
#include "zip/archive/ZipCallback.h"
#include "zip/archive/ZipCentralDir.h"
#include "zip/archive/ZipEntryInput.h"
#include "zip/archive/ZipEntryPump.h"
#include "zip/archive/ZipException.h"
#include "zip/archive/ZipFileHeader.h"
#include "zip/archive/ZipFolder.h"
#include "zip/archive/ZipInternalInfo.h"
#include "zip/archive/ZipPtrList.h"
#include "zip/archive/ZipSolidDecoder.h"
#include "zip/archive/ZipStorage.h"
#include "zip/format/ZipCrypto.h"
#include "zip/format/ZipSolidField.h"

// The format and the entry pump, on the calling thread only: helpers that work ahead on other
// threads (zip/engine/ZipScheduler.h) are put together above it by its callers.
class CZipArchive : public CZipEntrySource {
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
    // The path as it was opened, made absolute then: a helper opens it again from any current
    // folder.
    const std::string& GetArchiveFullPath() const { return archiveFullPath; }

    // None (nullptr) or an empty text clears the password; false when an entry is open or a
    // byte is 0x80 or above (then the password is cleared).
    bool SetArchivePassword(const char* password);
    void SetActionCallback(CZipActionCallback* callback = nullptr, int kinds = CallbackExtract) {
        callbacks.Set(callback, kinds);
    }
    CZipActionCallback* GetActionCallback(int kind) const { return callbacks.Get(kind); }
    std::string GetPassword() const;
    // Where entries' input blocks come from from the next OpenEntry on; none: the reader reads
    // them itself. False while an entry is open. The input must outlive its use.
    bool SetEntryInput(CZipEntryInput* input);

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
    // The part of the target path that comes from the entry (or the new name).
    std::string EntryRelativePath(const std::string& entryName, bool fullPath,
                                  const std::string& newName) const;
    // The rest of ExtractEntry for a file entry whose BeginEntry and SetEntryTotal callback has
    // had: blocks that add up to no more than reportedBytes were reported already and are not
    // again.
    bool ExtractFileEntry(std::uint16_t index, const std::string& target, std::uint32_t bufferSize,
                          CZipActionCallback& callback, std::uint32_t reportedBytes);

    // Reads entry index to its end and checks it without writing it anywhere. Returns what
    // CloseEntry returns, with producedBytes the entry's bytes read; throws as reading does (the
    // entry is then left open, as after ReadEntryData).
    int CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                   std::uint32_t bufferSize = kDefaultBufferSize);

    bool OpenEntry(std::uint16_t index) override;
    std::uint32_t ReadEntryData(void* buffer, std::uint32_t n) override;
    bool EntryInputWanted() const override { return info.inputWanted; }
    std::uint32_t EntryBytesLeft() const override { return info.uncompressedLeft; }
    // 1 complete and correct, -1 not read to its end, -2 time or attributes not set,
    // 0 no entry open.
    int CloseEntry(CZipEntrySink* target = nullptr, bool afterExceptionFlag = false) override;
    bool HasOpenEntry() const { return openedEntryState != 0; }
    // The data of file entry index after its encryption header, with the keys for its first
    // byte: none when it is not encrypted, there is no password, or its local header or its
    // check byte would refuse it. Leaves the file where it was.
    std::optional<CZipEntryData> EncryptedDataOf(std::uint32_t index);
    bool SetTimeAndAttributes(const std::string& targetPath, const CZipFileHeader& entry) const;

    // Creates a folder and its missing parents.
    static bool ForceFolder(const std::string& path) { return zipfolder::ForceFolder(path); }
    // 0 missing, -1 a folder, 1 a file.
    static int FileExists(const std::string& path) { return zipfolder::FileExists(path); }

    // Raises the cause (mapped from a zlib result when fromZlib) naming the archive file.
    [[noreturn]] void ThrowArchiveError(int cause, bool fromZlib = false) const;

private:
    void CheckInflateResult(int result) const;
    // Compact packages (method 93): positions the group's decoder at the entry's data, decoding
    // the group's earlier entries again (written nowhere) when it was not left there.
    // Takes the entry input's next block into the stream; false (and the input marked wanted)
    // when it has none yet.
    bool TakeInputBlock();
    void PrepareSolidEntry(std::uint16_t index);
    std::uint32_t ReadSolidData(unsigned char* buffer, std::uint32_t n);
    // The entry's place in its group; raises 101 when it has none.
    zipsolid::SolidPosition SolidPlaceOf(std::uint16_t index) const;
    // Whether the entry after index goes on with index's frame.
    bool GroupGoesOnAfter(std::uint16_t index) const;

    bool removeDriveLetter = true;
    CZipClbckStrg callbacks;
    CZipInternalInfo info;
    CZipStorage storage;
    CZipCentralDir centralDir;
    signed char openedEntryState = 0;  // 0 none, -1 extracting
    int lastCloseResult = 0;           // what CloseEntry gave the last file ExtractEntry wrote
    CZipPtrList zlibBlocks;
    CZipAutoBuffer password;
    CZipCrypto crypto;
    // Where the archive was opened, made absolute then.
    std::string archiveFullPath;
    CZipFileInput fileInput;
    CZipEntryInput* chosenInput = &fileInput;  // for the next entry
    CZipEntryInput* entryInput = &fileInput;   // the open entry's
    std::uint16_t openedIndex = 0;
    CZipSolidDecoder solid;
};
