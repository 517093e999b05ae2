// Which entries may be extracted ahead of the caller, and the engine that does it.
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipOrderFree.h"

CZipExtractAhead::Plan CZipArchive::MakeExtractAheadPlan(const std::string& absoluteFolder,
                                                         std::uint32_t blockBytes,
                                                         bool checkOnly) const {
    CZipExtractAhead::Plan plan;
    plan.archivePath = archiveFullPath;
    plan.targetFolder = absoluteFolder;
    plan.password.assign(password.GetBuffer() ? password.GetBuffer() : "", password.GetSize());
    plan.blockBytes = blockBytes;
    plan.checkOnly = checkOnly;
    const std::uint16_t count = GetEntryCount();
    plan.mayTake.resize(count);
    plan.sizes.resize(count);
    if (!checkOnly) plan.targets.resize(count);

    // Which files may be written in any order; a refused name is never written by anyone.
    std::vector<ziporder::Entry> entries(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const CZipFileHeader& header = centralDir.GetHeader(i);
        const std::string name = header.GetEntryName();
        entries[i].written = StaysInsideTarget(name);
        if (entries[i].written) entries[i].relativePath = EntryRelativePath(name, true, {});
        entries[i].isFolder = header.IsFolder();
    }
    const std::vector<char> orderFree =
        checkOnly ? std::vector<char>(count, 1) : ziporder::FilesWritableInAnyOrder(entries);
    for (std::uint16_t i = 0; i < count; ++i) {
        const CZipFileHeader& header = centralDir.GetHeader(i);
        if (header.IsFolder() || !StaysInsideTarget(header.GetEntryName())) continue;
        // Without a password an encrypted entry fails anyway; the caller meets that itself.
        if (header.IsEncrypted() && plan.password.empty()) continue;
        // Only checking writes nothing, so any entry may be checked ahead.
        if (orderFree[i] == 0) continue;
        if (!checkOnly)
            plan.targets[i] = BuildTargetPath(header.GetEntryName(), absoluteFolder, true);
        plan.mayTake[i] = 1;
        plan.sizes[i] = header.uncompressedSize;
    }
    return plan;
}

CZipExtractAhead* CZipArchive::ExtractAheadFor(std::uint16_t index, const std::string& targetFolder,
                                               std::uint32_t blockBytes, bool checkOnly) {
    if (inputFedByOwner || GetEntryCount() < 2) return nullptr;
    const std::string currentPassword(password.GetBuffer() ? password.GetBuffer() : "",
                                      password.GetSize());
    // The folder as the name means it now: the workers write there whatever the current folder
    // later is, and a name that means another folder after a change gets an engine of its own.
    const std::string absoluteFolder =
        checkOnly ? std::string() : platform::FullPath(targetFolder.empty() ? "." : targetFolder);
    if (extractAhead &&
        extractAhead->Serves(absoluteFolder, currentPassword, blockBytes, checkOnly))
        return &*extractAhead;
    // Another folder, password, block size or kind of work: what was done ahead for the old
    // ones is dropped.
    extractAhead.reset();
    extractAhead.emplace(MakeExtractAheadPlan(absoluteFolder, blockBytes, checkOnly), index);
    return &*extractAhead;
}
void CZipArchive::CutToReported(const std::string& targetPath, const CZipFileHeader& entry,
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
    SetTimeAndAttributes(targetPath, entry);
}
