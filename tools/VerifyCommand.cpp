// Verification through OpenEntry/ReadEntryData/CloseEntry: decryption, inflation and the CRC
// check of the launcher's reader, with the data thrown away.
#include "tools/VerifyCommand.h"

#include <cstdio>
#include <vector>

#include "tools/ArchiveListing.h"
#include "tools/Cli.h"
#include "tools/PackageArchive.h"

namespace sfxpack {

namespace {

// Reads one file entry to its end; returns the failure text, empty when it passed.
std::string VerifyEntry(PackageArchive& package, std::uint16_t index, const CZipFileHeader& header,
                        std::vector<unsigned char>& buffer) {
    CZipArchive& archive = package.Archive();
    try {
        package.PrepareEntry();
        if (!archive.OpenEntry(index)) return "cannot be opened";
        std::uint64_t producedBytes = 0;
        for (;;) {
            std::uint32_t n =
                archive.ReadEntryData(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            if (n == 0) break;
            producedBytes += n;
        }
        int closed = archive.CloseEntry();
        if (closed == 1) return {};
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
    std::vector<unsigned char> buffer(CZipArchive::kDefaultBufferSize);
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
            failure = VerifyEntry(package, index, header, buffer);
        if (failure.empty()) continue;
        ++failedCount;
        std::printf("FAILED %s: %s\n", header.GetEntryName().c_str(), failure.c_str());
    }
    std::printf("%zu entries, %zu failed\n", entryCount, failedCount);
    return failedCount == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace sfxpack
