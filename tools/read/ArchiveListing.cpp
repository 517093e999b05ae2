// Listing through CZipArchive; open failures become the text the launcher would show.
#include "tools/read/ArchiveListing.h"

#include "zip/archive/ZipArchive.h"

namespace sfxpack {

// A CException supplies its own message, used in place of what(); any other exception falls back
// to what().
std::string DescribeFailure(const std::exception& failure) {
    if (auto* known = dynamic_cast<const CException*>(&failure)) return known->GetErrorMessage();
    return failure.what();
}

ArchiveListing ListArchive(const std::string& packagePath) {
    ArchiveListing listing;
    CZipArchive archive;
    try {
        // On failure the listing returns with only error set, leaving bytesBeforeArchive empty and
        // entries empty.
        archive.OpenArchive(packagePath, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const std::exception& failure) {
        listing.error = DescribeFailure(failure);
        return listing;
    }
    listing.bytesBeforeArchive = archive.GetBytesBeforeArchive();
    for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index) {
        CZipFileHeader header;
        // Entries whose information cannot be read are left out, so the list can be shorter than
        // the entry count.
        if (archive.GetEntryInfo(header, index)) listing.entries.push_back(header);
    }
    archive.CloseArchive(CZipArchive::afterException);
    return listing;
}

}  // namespace sfxpack
