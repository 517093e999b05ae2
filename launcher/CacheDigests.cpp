// Reading the recorded digests and hashing what was written, a megabyte at a time.
#include "launcher/CacheDigests.h"

#include <vector>

#include "package/EntryDigest.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipFileHeader.h"

namespace {

// Files are read in blocks of 1 << 20 = 1,048,576 bytes, so memory use stays fixed however large a
// file is.
constexpr std::uint32_t kReadBlockBytes = 1 << 20;

}  // namespace

std::optional<Sha256::Digest> EntryDigestOf(const CZipArchive& archive, std::uint16_t index) {
    CZipFileHeader header;
    archive.GetEntryInfo(header, index);
    // Folders return nothing before any lookup; for files the digest is searched for in the extra
    // field read from the entry's header.
    if (header.IsFolder()) return std::nullopt;
    return FindEntryDigest(reinterpret_cast<const unsigned char*>(header.extraField.GetBuffer()),
                           header.extraField.GetSize());
}

// Returns true for an archive with no entries or only folders, since no entry can fail the test.
bool HasEntryDigests(const CZipArchive& archive) {
    CZipFileHeader header;
    for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index) {
        archive.GetEntryInfo(header, index);
        if (!header.IsFolder() && !EntryDigestOf(archive, index)) return false;
    }
    return true;
}

std::optional<Sha256::Digest> FileDigest(const std::string& path) {
    // Any CException from opening or reading gives nothing, so a missing or unreadable file counts
    // as unlike its digest.
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
        std::vector<unsigned char> block(kReadBlockBytes);
        Sha256 hash;
        // Reads until Read returns 0; an empty file gives the digest of no bytes.
        for (std::uint32_t got; (got = file.Read(block.data(), kReadBlockBytes)) > 0;)
            hash.Update(block.data(), got);
        return hash.Finish();
    } catch (const CException&) {
        return std::nullopt;
    }
}

namespace {

bool HoldsItsDigest(const CZipArchive& archive, const std::string& folder, std::uint16_t index) {
    CZipFileHeader header;
    archive.GetEntryInfo(header, index);
    if (header.IsFolder()) return true;
    const std::optional<Sha256::Digest> recorded = EntryDigestOf(archive, index);
    const std::optional<Sha256::Digest> written =
        FileDigest(archive.BuildTargetPath(header.GetEntryName(), folder, true));
    // A file entry without a recorded digest fails, as does one whose file cannot be read.
    return recorded && written && *recorded == *written;
}

}  // namespace

std::optional<std::uint16_t> FirstEntryUnlikeItsDigest(const CZipArchive& archive,
                                                       const std::string& folder,
                                                       const std::vector<std::uint16_t>& entries) {
    // Stops at the first mismatch, so later entries are never hashed.
    for (const std::uint16_t index : entries)
        if (!HoldsItsDigest(archive, folder, index)) return index;
    return std::nullopt;
}

std::vector<std::uint16_t> EntriesUnlikeTheirDigests(const CZipArchive& archive,
                                                     const std::string& folder,
                                                     const std::vector<std::uint16_t>& entries) {
    std::vector<std::uint16_t> unlike;
    // Unlike the first-mismatch search, this hashes every listed entry and keeps the given order.
    for (const std::uint16_t index : entries)
        if (!HoldsItsDigest(archive, folder, index)) unlike.push_back(index);
    return unlike;
}
