// Cache folder names from the central directory's digest.
#include "launcher/CacheName.h"

#include "launcher/CacheDigests.h"
#include "package/Sha256.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipFileHeader.h"

namespace {

// 64 bits of the id's digest: an id made to share another package's tag would take about 2^64
// tries, so a sweep by tag never reaches another package's folders. The digest is the cache's
// own (SHA-256 over a name of its own and the id), not the archive password's.
constexpr std::size_t kPackageTagDigits = 16;
constexpr std::size_t kContentTagDigits = 32;
// Changing what the digest covers changes this, so that no old folder is taken for a new one.
constexpr char kDigestVersion[] = "sfx-cache-2";
constexpr char kPackageTagVersion[] = "sfx-cache-package-1";

void FeedNumber(Sha256& digest, std::uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    digest.Update(bytes, sizeof bytes);
}

void FeedText(Sha256& digest, const std::string& text) {
    FeedNumber(digest, static_cast<std::uint32_t>(text.size()));
    digest.Update(text.data(), text.size());
}

bool IsHexDigits(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

CacheName CacheNameOf(const CZipArchive& archive, const std::string& packageId) {
    CacheName name;
    name.hasPackageId = !packageId.empty();
    Sha256 idDigest;
    FeedText(idDigest, kPackageTagVersion);
    FeedText(idDigest, packageId);
    name.packageTag = DigestToHex(idDigest.Finish()).substr(0, kPackageTagDigits);
    Sha256 digest;
    FeedText(digest, kDigestVersion);
    FeedText(digest, packageId);
    FeedNumber(digest, archive.GetEntryCount());
    CZipFileHeader header;
    for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index) {
        archive.GetEntryInfo(header, index);
        FeedText(digest, header.GetEntryName());
        FeedNumber(digest, header.uncompressedSize);
        FeedNumber(digest, header.crc32);
        FeedNumber(digest, static_cast<std::uint32_t>(header.modificationDate) << 16 |
                               header.modificationTime);
        FeedNumber(digest, header.IsFolder() ? 1 : 0);
        // The bytes themselves, through their digests: a package with other bytes behind the
        // same names, sizes, times and CRCs gets another folder.
        const std::optional<Sha256::Digest> bytes = EntryDigestOf(archive, index);
        FeedNumber(digest, bytes ? 1 : 0);
        if (bytes) digest.Update(bytes->data(), bytes->size());
    }
    name.contentTag = DigestToHex(digest.Finish()).substr(0, kContentTagDigits);
    return name;
}

bool ParseVersionFolderName(const std::string& name, const std::string& packageTag,
                            std::string& contentTag) {
    const std::size_t start = packageTag.size() + 1;
    if (name.size() < start + kContentTagDigits ||
        name.compare(0, packageTag.size(), packageTag) != 0 || name[packageTag.size()] != '_')
        return false;
    const std::string tag = name.substr(start, kContentTagDigits);
    const std::string rest = name.substr(start + kContentTagDigits);
    if (!IsHexDigits(tag)) return false;
    if (!rest.empty() && !(rest.size() == 2 && rest[0] == '~' && rest[1] >= '1' && rest[1] <= '9'))
        return false;
    contentTag = tag;
    return true;
}
