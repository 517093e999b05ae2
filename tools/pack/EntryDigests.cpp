// Reading every file of the source once more for its digest.
#include "tools/pack/EntryDigests.h"

#include "package/EntryDigest.h"
#include "package/Sha256.h"
#include "platform/File.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

constexpr std::uint32_t kReadBlockBytes = 1 << 20;

}  // namespace

std::vector<std::string> EntryDigestFields(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> fields(entries.size());
    std::vector<unsigned char> block(kReadBlockBytes);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isFolder) continue;
        CFile source(entries[i].path, CFile::modeRead | CFile::shareDenyWrite);
        Sha256 hash;
        std::uint64_t readBytes = 0;
        for (std::uint32_t got; (got = source.Read(block.data(), kReadBlockBytes)) > 0;) {
            hash.Update(block.data(), got);
            readBytes += got;
        }
        // The archive writer checks sizes and CRCs as it copies; the digest is checked here.
        if (readBytes != entries[i].sizeBytes)
            throw CToolException(entries[i].path + " changed while it was packed; try again");
        fields[i] = EntryDigestField(hash.Finish());
    }
    return fields;
}

}  // namespace sfxpack
