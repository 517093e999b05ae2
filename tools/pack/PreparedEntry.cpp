// The work one pool thread does for a file entry. The whole file is in memory here (the pool
// only hands over entries that fit its budget), so an entry that does not shrink is stored
// from the same buffer without reading the file again.
#include "tools/pack/PreparedEntry.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/File.h"
#include "tools/common/ToolException.h"
#include "tools/pack/ZipEncryptor.h"
#include "zip/ZipFormat.h"

namespace sfxpack {

namespace {

using zipformat::kEncryptionHeaderSize;

// Samples the quick test deflates; data where none of them shrinks (already compressed or
// random) is stored without a full attempt, which would cost as much as compressible data.
constexpr std::size_t kSampleBytes = 64 * 1024;
constexpr std::size_t kSampleCount = 3;
// Below this a full attempt costs less than the samples' verdict is worth.
constexpr std::size_t kQuickTestFromBytes = 4 * kSampleBytes;

[[noreturn]] void ThrowChanged(const SourceEntry& entry) {
    throw CToolException("file \"" + entry.name +
                         "\" changed while it was being packed; try again when it is quiet");
}

bool AnySampleShrinks(const unsigned char* bytes, std::size_t nbytes, DeflateEncoder& quickTest) {
    std::vector<unsigned char> scratch(kSampleBytes);
    for (std::size_t i = 0; i < kSampleCount; ++i) {
        // Start, middle and end of the data.
        std::size_t offset = (nbytes - kSampleBytes) * i / (kSampleCount - 1);
        if (quickTest.Compress(bytes + offset, kSampleBytes, scratch.data(), kSampleBytes - 1) != 0)
            return true;
    }
    return false;
}

void ReadWhole(const SourceEntry& entry, unsigned char* into) {
    CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
    std::uint64_t doneBytes = 0;
    while (doneBytes < entry.sizeBytes) {
        auto wanted = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(entry.sizeBytes - doneBytes, 1u << 30));
        std::uint32_t readBytes = source.Read(into + doneBytes, wanted);
        if (readBytes == 0) ThrowChanged(entry);  // shorter than when it was listed
        doneBytes += readBytes;
    }
    unsigned char probe;
    if (source.Read(&probe, 1) != 0) ThrowChanged(entry);  // longer than when it was listed
}

}  // namespace

PreparedEntry PrepareEntry(const SourceEntry& entry, const std::string& password,
                           DeflateEncoder& quickTest, DeflateEncoder& packer) {
    PreparedEntry prepared;
    prepared.encrypted = !password.empty();
    const std::size_t headerBytes = prepared.encrypted ? kEncryptionHeaderSize : 0;
    const auto plainBytes = static_cast<std::size_t>(entry.sizeBytes);

    // Room for the encryption header in front, so either buffer becomes the entry's data as is.
    platform::PageBuffer plain(headerBytes + plainBytes);
    ReadWhole(entry, plain.data() + headerBytes);
    const unsigned char* plainStart = plain.data() + headerBytes;
    prepared.crc32 = static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), plainStart, static_cast<z_size_t>(plainBytes)));
    prepared.uncompressedBytes = static_cast<std::uint32_t>(plainBytes);

    prepared.method = zipformat::kMethodStored;
    if (plainBytes > 0 &&
        (plainBytes < kQuickTestFromBytes || AnySampleShrinks(plainStart, plainBytes, quickTest))) {
        platform::PageBuffer deflated(headerBytes + plainBytes - 1);
        std::size_t deflatedBytes =
            plainBytes < 2 ? 0
                           : packer.Compress(plainStart, plainBytes, deflated.data() + headerBytes,
                                             plainBytes - 1);
        if (deflatedBytes != 0) {
            deflated.Shorten(headerBytes + deflatedBytes);
            prepared.method = zipformat::kMethodDeflated;
            prepared.data = std::move(deflated);
        }
    }
    if (prepared.method == zipformat::kMethodStored) prepared.data = std::move(plain);

    if (prepared.encrypted) {
        ZipEncryptor encryptor(password);
        unsigned char header[kEncryptionHeaderSize];
        // The same identity as the streamed path's, so an entry's header does not depend on
        // which path packed it.
        const std::size_t dataBytes = prepared.data.size() - kEncryptionHeaderSize;
        encryptor.MakeHeader(entry.name + '\0' + std::to_string(prepared.crc32) + ' ' +
                                 std::to_string(entry.sizeBytes) + ' ' + std::to_string(dataBytes),
                             prepared.crc32, header);
        std::copy(header, header + kEncryptionHeaderSize, prepared.data.data());
        encryptor.Encrypt(prepared.data.data() + kEncryptionHeaderSize,
                          static_cast<std::uint32_t>(prepared.data.size() - kEncryptionHeaderSize));
    }
    return prepared;
}

}  // namespace sfxpack
