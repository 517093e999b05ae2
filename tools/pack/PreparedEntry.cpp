// The work one pool thread does for a file entry. A file worth deflating is read whole (the
// pool only hands over entries that fit its budget); a file that does not shrink is only read
// for its CRC, and the writer copies it when its turn comes.
#include "tools/pack/PreparedEntry.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/File.h"
#include "tools/common/ToolException.h"
#include "tools/pack/ZipEncryptor.h"
#include "zip/format/ZipCrc32.h"
#include "zip/format/ZipFormat.h"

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

// Fills into from the file's current position; the file ending before is a change.
void ReadExactly(CFile& source, const SourceEntry& entry, unsigned char* into,
                 std::uint64_t byteCount) {
    std::uint64_t doneBytes = 0;
    while (doneBytes < byteCount) {
        auto wanted =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(byteCount - doneBytes, 1u << 30));
        std::uint32_t readBytes = source.Read(into + doneBytes, wanted);
        if (readBytes == 0) ThrowChanged(entry);  // shorter than when it was listed
        doneBytes += readBytes;
    }
}

void ExpectEnd(CFile& source, const SourceEntry& entry) {
    unsigned char probe;
    if (source.Read(&probe, 1) != 0) ThrowChanged(entry);  // longer than when it was listed
}

std::uint32_t CrcOf(const unsigned char* bytes, std::size_t byteCount, std::uint32_t crc) {
    return ZipCrc32(crc, bytes, byteCount);
}

std::uint32_t CrcPass(const SourceEntry& entry, std::vector<unsigned char>& scratch) {
    CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
    auto crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::uint64_t leftBytes = entry.sizeBytes;
    while (leftBytes > 0) {
        const auto chunkBytes = std::min<std::uint64_t>(leftBytes, scratch.size());
        ReadExactly(source, entry, scratch.data(), chunkBytes);
        crc = CrcOf(scratch.data(), static_cast<std::size_t>(chunkBytes), crc);
        leftBytes -= chunkBytes;
    }
    ExpectEnd(source, entry);
    return crc;
}

void EncryptDeflated(const SourceEntry& entry, const std::string& password,
                     PreparedEntry& prepared) {
    ZipEncryptor encryptor(password);
    unsigned char header[kEncryptionHeaderSize];
    const std::size_t dataBytes = prepared.data.size() - kEncryptionHeaderSize;
    encryptor.MakeHeader(EntryIdentity(entry.name, prepared.crc32, entry.sizeBytes, dataBytes),
                         prepared.crc32, header);
    std::copy(header, header + kEncryptionHeaderSize, prepared.data.data());
    encryptor.Encrypt(prepared.data.data() + kEncryptionHeaderSize,
                      static_cast<std::uint32_t>(dataBytes));
}

}  // namespace

bool WorthDeflating(const SourceEntry& entry, DeflateEncoder& quickTest) {
    const auto plainBytes = static_cast<std::size_t>(entry.sizeBytes);
    if (plainBytes < 2) return false;  // no deflate stream is shorter than one byte
    if (plainBytes < kQuickTestFromBytes) return true;
    CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
    std::vector<unsigned char> sample(kSampleBytes), scratch(kSampleBytes);
    for (std::size_t i = 0; i < kSampleCount; ++i) {
        // Start, middle and end of the file.
        const std::size_t offset = (plainBytes - kSampleBytes) * i / (kSampleCount - 1);
        source.Seek(static_cast<std::int64_t>(offset), CFile::begin);
        ReadExactly(source, entry, sample.data(), kSampleBytes);
        if (quickTest.Compress(sample.data(), kSampleBytes, scratch.data(), kSampleBytes - 1) != 0)
            return true;
    }
    return false;
}

std::uint64_t BytesWhilePreparing(const SourceEntry& entry, bool worthDeflating) {
    return worthDeflating ? 2 * entry.sizeBytes : 0;
}

PreparedEntry PrepareEntry(const SourceEntry& entry, bool worthDeflating,
                           const std::string& password, DeflateEncoder& packer,
                           std::vector<unsigned char>& scratch) {
    PreparedEntry prepared;
    prepared.encrypted = !password.empty();
    prepared.uncompressedBytes = static_cast<std::uint32_t>(entry.sizeBytes);
    prepared.method = zipformat::kMethodStored;
    if (!worthDeflating) {
        prepared.crc32 = CrcPass(entry, scratch);
        return prepared;
    }

    const std::size_t headerBytes = prepared.encrypted ? kEncryptionHeaderSize : 0;
    const auto plainBytes = static_cast<std::size_t>(entry.sizeBytes);
    platform::PageBuffer plain(plainBytes);
    {
        CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
        ReadExactly(source, entry, plain.data(), plainBytes);
        ExpectEnd(source, entry);
    }
    prepared.crc32 =
        CrcOf(plain.data(), plainBytes, static_cast<std::uint32_t>(crc32(0, nullptr, 0)));

    // Room for the encryption header in front, so the buffer becomes the entry's data as is.
    platform::PageBuffer deflated(headerBytes + plainBytes - 1);
    const std::size_t deflatedBytes =
        packer.Compress(plain.data(), plainBytes, deflated.data() + headerBytes, plainBytes - 1);
    if (deflatedBytes == 0) return prepared;  // stored: the writer copies the file
    deflated.Shorten(headerBytes + deflatedBytes);
    prepared.method = zipformat::kMethodDeflated;
    prepared.data = std::move(deflated);
    if (prepared.encrypted) EncryptDeflated(entry, password, prepared);
    return prepared;
}

}  // namespace sfxpack
