// Putting the reader and its helpers together: which entries are worked ahead, the hand-over of
// their progress, and the read-ahead helper as the reader's input.
#include "zip/engine/ZipScheduler.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "zip/engine/ZipOrderFree.h"
#include "zip/format/ZipFormat.h"

CZipScheduler::CZipScheduler(CZipArchive& reader_) : reader(reader_) {
    // With an entry open already, the reader keeps reading by itself.
    isInput = reader.SetEntryInput(this);
}

CZipScheduler::~CZipScheduler() {
    extractAhead.reset();
    if (!isInput) return;
    if (reader.HasOpenEntry()) reader.CloseEntry({}, true);
    reader.SetEntryInput(nullptr);
}

bool CZipScheduler::ExtractEntry(std::uint16_t index, const std::string& targetFolder,
                                 bool fullPath, const std::string& newName,
                                 std::uint32_t bufferSize) {
    CZipFileHeader header;
    // An entry left open by a failure blocks every other until it is closed, as in order.
    const bool mayWorkAhead = bufferSize != 0 && fullPath && newName.empty() &&
                              !reader.HasOpenEntry() && reader.GetEntryInfo(header, index) &&
                              !header.IsFolder() && reader.StaysInsideTarget(header.GetEntryName());
    CZipExtractAhead* ahead =
        mayWorkAhead ? EngineFor(index, targetFolder, bufferSize, Task::extract) : nullptr;
    if (ahead == nullptr || !ahead->Request(index))
        return reader.ExtractEntry(index, targetFolder, fullPath, newName, bufferSize);

    const std::string name = header.GetEntryName();
    const std::string target = reader.BuildTargetPath(name, targetFolder, true);
    CZipNoCallback none;
    CZipActionCallback* registered = reader.GetActionCallback(CallbackExtract);
    CZipActionCallback& callback = registered != nullptr ? *registered : none;
    callback.BeginEntry(name, target);
    callback.SetEntryTotal(header.uncompressedSize);
    std::uint32_t reportedBytes = 0;
    int stopCause = 0;
    switch (ahead->Replay(index, callback, reportedBytes, stopCause)) {
        case CZipExtractAhead::Outcome::extracted:
            callback.EndEntry();
            return true;
        case CZipExtractAhead::Outcome::stopped:
            if (stopCause == CZipException::abortedAction)
                CutToReported(target, header, reportedBytes);
            callback.EndEntry();
            throw CZipException(stopCause, target);
        case CZipExtractAhead::Outcome::failed:
            break;
    }
    // Extracted again here, so that the failure is met as in order.
    return reader.ExtractFileEntry(index, target, bufferSize, callback, reportedBytes);
}

int CZipScheduler::CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                              std::uint32_t bufferSize) {
    producedBytes = 0;
    const bool mayWorkAhead =
        bufferSize != 0 && index < reader.GetEntryCount() && !reader.HasOpenEntry();
    CZipExtractAhead* ahead =
        mayWorkAhead ? EngineFor(index, {}, bufferSize, Task::check) : nullptr;
    if (ahead != nullptr && ahead->Request(index)) {
        CZipNoCallback nobody;
        std::uint32_t reportedBytes = 0;
        int stopCause = 0;
        if (ahead->Replay(index, nobody, reportedBytes, stopCause) ==
            CZipExtractAhead::Outcome::extracted) {
            producedBytes = reportedBytes;
            return 1;
        }
        // Checked again here, so that the failure is met as in order.
    }
    return reader.CheckEntry(index, producedBytes, bufferSize);
}

CZipExtractAhead* CZipScheduler::EngineFor(std::uint16_t index, const std::string& targetFolder,
                                           std::uint32_t blockBytes, Task task) {
    if (reader.GetEntryCount() < 2) return nullptr;
    const std::string password = reader.GetPassword();
    // The folder as the name means it now: the workers write there whatever the current folder
    // later is, and a name that means another folder after a change gets an engine of its own.
    const std::string absoluteFolder =
        task == Task::check ? std::string()
                            : platform::FullPath(targetFolder.empty() ? "." : targetFolder);
    if (extractAhead && extractAhead->Serves(absoluteFolder, password, blockBytes, task))
        return &*extractAhead;
    // Another folder, password, block size or kind of work: what was done ahead for the old
    // ones is dropped.
    extractAhead.reset();
    extractAhead.emplace(MakePlan(absoluteFolder, blockBytes, task), index);
    return &*extractAhead;
}

CZipExtractAhead::Plan CZipScheduler::MakePlan(const std::string& absoluteFolder,
                                               std::uint32_t blockBytes, Task task) const {
    CZipExtractAhead::Plan plan;
    plan.archivePath = reader.GetArchiveFullPath();
    plan.targetFolder = absoluteFolder;
    plan.password = reader.GetPassword();
    plan.blockBytes = blockBytes;
    plan.task = task;
    const std::uint16_t count = reader.GetEntryCount();
    plan.mayTake.resize(count);
    plan.sizes.resize(count);
    plan.dataBytes.resize(count);
    if (task == Task::extract) plan.targets.resize(count);

    std::vector<CZipFileHeader> headers(count);
    for (std::uint16_t i = 0; i < count; ++i) reader.GetEntryInfo(headers[i], i);
    // Which files may be written in any order; a refused name is never written by anyone.
    std::vector<ziporder::Entry> entries(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::string name = headers[i].GetEntryName();
        entries[i].written = reader.StaysInsideTarget(name);
        if (entries[i].written) entries[i].relativePath = reader.EntryRelativePath(name, true, {});
        entries[i].isFolder = headers[i].IsFolder();
    }
    // Only checking writes nothing, so any entry may be checked ahead.
    const std::vector<char> orderFree = task == Task::check
                                            ? std::vector<char>(count, 1)
                                            : ziporder::FilesWritableInAnyOrder(entries);
    for (std::uint16_t i = 0; i < count; ++i) {
        const CZipFileHeader& header = headers[i];
        if (header.IsFolder() || !entries[i].written || orderFree[i] == 0) continue;
        // Without a password an encrypted entry fails anyway; the caller meets that itself.
        if (header.IsEncrypted() && plan.password.empty()) continue;
        // A compact package's entry decodes only after the one before it in its group: a lane
        // would decode its group from the start again. The caller's reader goes on in order.
        if (header.method == zipformat::kMethodZstd) continue;
        if (task == Task::extract)
            plan.targets[i] = reader.BuildTargetPath(header.GetEntryName(), absoluteFolder, true);
        plan.mayTake[i] = 1;
        plan.sizes[i] = header.uncompressedSize;
        plan.dataBytes[i] = header.compressedSize;
    }
    return plan;
}

void CZipScheduler::CutToReported(const std::string& targetPath, const CZipFileHeader& entry,
                                  std::uint32_t reportedBytes) const {
    platform::WriteAttributes(targetPath, platform::kAttributeNormal);
    try {
        CFile file(targetPath, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                   CFile::shareDenyWrite);
        file.SetLength(reportedBytes);
        file.Close();
    } catch (const CFileException&) {
        // The stop is reported either way; a longer file is removed by the clean-up all the same.
    }
    reader.SetTimeAndAttributes(targetPath, entry);
}

void CZipScheduler::Open(const CZipOpenedEntry& entry) {
    // Decryption is the larger part of the work; the helper does it while the caller inflates.
    // Without a thread the reader's own reading does it.
    if (entry.crypto != nullptr && entry.data.bytes > 0) {
        const std::optional<CZipEntryData> next = NextEntryReadAhead(entry.index);
        if (readAhead.Start(*entry.storage, *entry.crypto, entry.data, entry.blockBytes,
                            next ? &*next : nullptr)) {
            storage = entry.storage;
            return;
        }
    }
    fileInput.Open(entry);
}

std::uint32_t CZipScheduler::Next(char*& block) {
    if (!readAhead.IsRunning()) return fileInput.Next(block);
    const std::uint32_t count = readAhead.Next(block);
    // The helper ends where the entry's data ends; asked for more, the data lied.
    if (count == 0) storage->ThrowError(CZipException::badZipFile);
    return count;
}

void CZipScheduler::Close() {
    readAhead.Stop();
    storage = nullptr;
    fileInput.Close();
}

void CZipScheduler::ArchiveClosing() {
    extractAhead.reset();
    readAhead.Discard();
}

std::optional<CZipEntryData> CZipScheduler::NextEntryReadAhead(std::uint16_t index) {
    CZipFileHeader header;
    std::uint32_t next = index + 1u;
    while (next < reader.GetEntryCount() &&
           reader.GetEntryInfo(header, static_cast<std::uint16_t>(next)) &&
           (header.IsFolder() || !header.IsEncrypted()))
        ++next;
    if (next >= reader.GetEntryCount()) return std::nullopt;
    // Entries the workers extract ahead are decrypted by their own readers, not this one.
    if (extractAhead && extractAhead->MayTakeAhead(next)) return std::nullopt;
    return reader.EncryptedDataOf(next);
}
