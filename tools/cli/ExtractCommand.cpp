// Extraction through ExtractEntry, the launcher's own call, with its buffer size.
#include "tools/cli/ExtractCommand.h"

#include <cstdio>

#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "tools/cli/Cli.h"
#include "tools/common/ToolException.h"
#include "tools/read/ArchiveListing.h"
#include "tools/read/PackageArchive.h"
#include "zip/engine/ZipScheduler.h"

namespace sfxpack {

namespace {

// Creates the folder and its missing parents; false when it is not a folder afterwards.
bool MakeFolders(const std::string& folder) {
    for (std::size_t end = folder.find_first_of("\\/", 1); end != std::string::npos;
         end = folder.find_first_of("\\/", end + 1))
        platform::MakeFolder(folder.substr(0, end));
    platform::MakeFolder(folder);
    std::uint32_t attributes = platform::ReadAttributes(folder);
    return attributes != platform::kInvalidAttributes &&
           (attributes & platform::kAttributeDirectory);
}

// Works inside a folder for its lifetime and returns to where it was.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder) {
        if (!platform::GetCurrentFolder(previous) || !platform::SetCurrentFolder(folder))
            throw CToolException("cannot work in " + folder + ": " +
                                 platform::SystemErrorText(platform::LastSystemError()));
    }
    ~CurrentFolderScope() { platform::SetCurrentFolder(previous); }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    std::string previous;
};

}  // namespace

int ExtractPackage(const std::string& packagePath, const std::string& targetFolder) {
    PackageArchive package(packagePath);
    if (!MakeFolders(targetFolder))
        throw CToolException("cannot create the folder " + targetFolder + ": " +
                             platform::SystemErrorText(platform::LastSystemError()));
    // The reader joins entry names to the current folder when given none. Working inside the
    // target keeps its own path (any form the platform accepts) out of the reader's splitting.
    CurrentFolderScope inTarget(targetFolder);
    CZipArchive& archive = package.Archive();
    CZipScheduler scheduler(archive);
    const bool showProgress = platform::IsTerminal(platform::StandardStream::error);
    std::size_t failedCount = 0, entryCount = archive.GetEntryCount();
    for (std::uint16_t index = 0; index < entryCount; ++index) {
        CZipFileHeader header;
        if (!archive.GetEntryInfo(header, index)) continue;
        std::string name = header.GetEntryName();
        if (showProgress)
            std::fprintf(stderr, "\r\033[K[%u/%zu] %s", index + 1u, entryCount, name.c_str());
        std::string failure;
        // The reader would refuse it too; judged here, the line says it was refused.
        if (!archive.StaysInsideTarget(name)) {
            failure =
                "refused: " + CZipException::GetCauseDescription(CZipException::pathOutsideTarget);
        } else {
            try {
                package.PrepareEntry();
                if (!scheduler.ExtractEntry(index, std::string(), true, {},
                                            CZipArchive::kDefaultBufferSize))
                    failure =
                        "could not be extracted (cannot be opened, or its time or attributes "
                        "could not be set)";
            } catch (const std::exception& caught) {
                package.RecoverFromFailure();
                failure = DescribeFailure(caught);
            }
        }
        if (failure.empty()) continue;
        ++failedCount;
        if (showProgress) std::fputs("\r\033[K", stderr);
        std::printf("FAILED %s: %s\n", name.c_str(), failure.c_str());
    }
    if (showProgress) std::fputs("\r\033[K", stderr);
    // Work written ahead is judged and removed while its relative paths still mean the target.
    archive.CloseArchive(CZipArchive::afterException);
    std::printf("%zu entries, %zu failed\n", entryCount, failedCount);
    return failedCount == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace sfxpack
