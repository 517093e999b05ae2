// Writing and finding the entry digest's extra field.
#include "package/EntryDigest.h"

#include <algorithm>

namespace {

constexpr std::size_t kFieldHeaderBytes = 4;  // id and length, two bytes each, little-endian

// Two bytes are read as a little-endian value, so the bytes 0x53 0x36 read as 0x3653.
std::uint16_t Read16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

std::string EntryDigestField(const Sha256::Digest& digest) {
    std::string field;
    field += static_cast<char>(kEntryDigestFieldId & 0xFF);
    field += static_cast<char>(kEntryDigestFieldId >> 8);
    // The two-byte length is the digest size in the low byte and zero in the high byte; the
    // digest's own bytes follow it.
    field += static_cast<char>(digest.size());
    field += '\0';
    field.append(digest.begin(), digest.end());
    return field;
}

std::optional<Sha256::Digest> FindEntryDigest(const unsigned char* extra, std::size_t byteCount) {
    std::size_t at = 0;
    // Fields are walked only while a whole four-byte header remains, so one to three trailing
    // bytes are ignored, and a null extra gives nothing.
    while (extra && byteCount - at >= kFieldHeaderBytes) {
        const std::uint16_t id = Read16(extra + at);
        const std::size_t length = Read16(extra + at + 2);
        at += kFieldHeaderBytes;
        if (length > byteCount - at) return std::nullopt;
        if (id == kEntryDigestFieldId) {
            // A field with this id but any other length ends the search with nothing; later fields
            // are not examined.
            if (length != Sha256::Digest().size()) return std::nullopt;
            Sha256::Digest digest;
            std::copy(extra + at, extra + at + length, digest.begin());
            return digest;
        }
        at += length;
    }
    return std::nullopt;
}
