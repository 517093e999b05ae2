// The extraction limit: decryption, inflate and CRC of every entry from memory, writing nothing.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/File.h"
#include "zip/archive/ZipArchive.h"
#include "zip/format/ZipCrypto.h"
#include "zip/format/ZipFormat.h"

namespace {

// Each pass feeds inflate at most 64 KiB of input and takes at most 64 KiB of output, so the
// output vector main passes in must hold at least kBlockBytes.
constexpr std::uint32_t kBlockBytes = 65536;
constexpr std::uint32_t kEncryptionHeaderBytes = zipformat::kEncryptionHeaderSize;

// Little-endian, as ZIP headers store their fields: the bytes 0x34, 0x12 give 0x1234.
std::uint16_t Read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Read takes a 32-bit count, so each call asks for at most 1 GiB; a zero read ends the loop, and
// the vector is trimmed to the bytes actually read.
std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    std::vector<unsigned char> bytes(file.GetLength());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint32_t got = file.Read(
            bytes.data() + done,
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, 1u << 30)));
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// Decrypts and inflates one entry's data in place in the image; returns its uncompressed size,
// or -1 when the CRC or the stream is wrong.
long long InflateEntry(unsigned char* data, std::uint32_t dataBytes, const CZipFileHeader& entry,
                       const std::string& password, std::vector<unsigned char>& output) {
    CZipCrypto crypto;
    if (entry.IsEncrypted()) {
        crypto.Initialize(password.data(), static_cast<std::uint32_t>(password.size()));
        // The encryption header is decoded first because the cipher's keys advance with every
        // byte; the data chunks below must then follow in order.
        crypto.Decode(reinterpret_cast<char*>(data), kEncryptionHeaderBytes);
        data += kEncryptionHeaderBytes;
        dataBytes -= kEncryptionHeaderBytes;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits select raw deflate with no zlib header or trailer, as ZIP stores entry
    // data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return -1;
    uLong crc = crc32(0, nullptr, 0);
    long long produced = 0;
    std::uint32_t offset = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // Input is refilled only once inflate has used all of it, and each chunk is decrypted just
        // before it is handed over, so every byte is decoded exactly once. Running out of data
        // before the stream ends breaks out with result not Z_STREAM_END, which returns -1.
        if (stream.avail_in == 0) {
            const std::uint32_t count = std::min(kBlockBytes, dataBytes - offset);
            if (count == 0) break;
            if (entry.IsEncrypted()) crypto.Decode(reinterpret_cast<char*>(data + offset), count);
            stream.next_in = data + offset;
            stream.avail_in = count;
            offset += count;
        }
        // The same output block is reused each pass; only its CRC and byte count are kept.
        stream.next_out = output.data();
        stream.avail_out = kBlockBytes;
        result = inflate(&stream, Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        const std::uint32_t count = kBlockBytes - stream.avail_out;
        crc = crc32(crc, output.data(), count);
        produced += count;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || crc != entry.crc32) return -1;
    return produced;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfx_limit PACKAGE PASSWORD\n");
        return 2;
    }
    const std::string password = argv[2];
    CZipArchive archive;
    archive.OpenArchive(argv[1]);
    std::vector<unsigned char> image = ReadWholeFile(argv[1]);
    std::vector<unsigned char> output(kBlockBytes);

    // The timer starts after the package is in memory, so only decryption, inflate and CRC are
    // measured.
    const auto start = std::chrono::steady_clock::now();
    long long total = 0;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
        CZipFileHeader entry;
        archive.GetEntryInfo(entry, i);
        // Folders and entries not deflated (stored ones, for instance) are skipped and add nothing
        // to the total.
        if (entry.IsFolder() || entry.method != zipformat::kMethodDeflated) continue;
        // The local header's offset is counted from the archive's start, so the bytes before the
        // archive are added to reach it in the file image. The name and extra lengths are read
        // from the local header itself, e.g. a 10-byte name and no extra field put the data at
        // local + kFixedSize + 10.
        const std::uint64_t local = archive.GetBytesBeforeArchive() + entry.localHeaderOffset;
        const unsigned char* header = image.data() + local;
        namespace field = zipformat::localheader;
        const std::uint64_t dataStart = local + field::kFixedSize +
                                        Read16(header + field::kNameLengthOffset) +
                                        Read16(header + field::kExtraLengthOffset);
        const long long produced =
            InflateEntry(image.data() + dataStart, entry.compressedSize, entry, password, output);
        // The first entry that fails ends the run with exit code 1.
        if (produced < 0) {
            std::fprintf(stderr, "sfx_limit: entry %u does not inflate to its CRC\n", i);
            return 1;
        }
        total += produced;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bytes=%lld seconds=%.4f\n", total, seconds);
    return 0;
}
