// Verification through CheckEntry: decryption, inflation and the CRC check of the launcher's
// reader, later entries checked ahead on other threads, the data thrown away.
#include "tools/cli/VerifyCommand.h"

#include <cstdio>

#include "tools/cli/Cli.h"
#include "tools/read/ArchiveListing.h"
#include "tools/read/PackageArchive.h"
#include "zip/engine/ZipScheduler.h"

namespace sfxpack {

namespace {

// Reads one file entry to its end; returns the failure text, empty when it passed.
std::string VerifyEntry(PackageArchive& package, CZipScheduler& scheduler, std::uint16_t index,
                        const CZipFileHeader& header) {
    try {
        package.PrepareEntry();
        std::uint64_t producedBytes = 0;
        const int closed = scheduler.CheckEntry(index, producedBytes);
        if (closed == 1) return {};
        if (closed == 0) return "cannot be opened";
        package.RecoverFromFailure();
        return "data ends after " + std::to_string(producedBytes) + " of " +
               std::to_string(header.uncompressedSize) + " bytes";
    } catch (const std::exception& failure) {
        package.RecoverFromFailure();
        return DescribeFailure(failure);
    }
}

}  // namespace

int VerifyPackage(const std::string& packagePath) {
    PackageArchive package(packagePath);
    CZipArchive& archive = package.Archive();
    CZipScheduler scheduler(archive);
    std::size_t failedCount = 0, entryCount = archive.GetEntryCount();
    for (std::uint16_t index = 0; index < entryCount; ++index) {
        CZipFileHeader header;
        if (!archive.GetEntryInfo(header, index)) continue;
        std::string failure;
        // A refused name fails the entry as the launcher's extraction would, folders included.
        if (!archive.StaysInsideTarget(header.GetEntryName()))
            failure =
                "refused: " + CZipException::GetCauseDescription(CZipException::pathOutsideTarget);
        else if (!header.IsFolder())  // a folder has nothing to read
            failure = VerifyEntry(package, scheduler, index, header);
        if (failure.empty()) continue;
        ++failedCount;
        std::printf("FAILED %s: %s\n", header.GetEntryName().c_str(), failure.c_str());
    }
    std::printf("%zu entries, %zu failed\n", entryCount, failedCount);
    return failedCount == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace sfxpack
