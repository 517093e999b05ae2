// The group's frame is written with ZSTD_e_flush at the end of every file: the encoder ends its
// block there, so a decoder fed the pieces in order has handed out every byte of a file once its
// piece is used, while matches still reach back into the earlier files of the group.
#include "tools/pack/SolidGroupEncoder.h"

#include <zstd.h>

#include <memory>

#include "platform/File.h"
#include "tools/common/ToolException.h"
#include "zip/format/ZipCrc32.h"

namespace sfxpack {

namespace {

constexpr std::size_t kReadBytes = 1u << 20;

struct FreeEncoder {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

void Check(std::size_t result, const char* what) {
    if (ZSTD_isError(result))
        throw CToolException(std::string("Zstandard could not ") + what + ": " +
                             ZSTD_getErrorName(result));
}

[[noreturn]] void ThrowChanged(const SourceEntry& entry) {
    throw CToolException("file \"" + entry.name +
                         "\" changed while it was being packed; try again when it is quiet");
}

std::unique_ptr<ZSTD_CCtx, FreeEncoder> MakeEncoder(std::uint64_t sourceBytes) {
    std::unique_ptr<ZSTD_CCtx, FreeEncoder> encoder(ZSTD_createCCtx());
    if (!encoder) throw CToolException("Zstandard could not start (out of memory?)");
    Check(ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_compressionLevel, kCompactLevel),
          "take the level");
    Check(ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_windowLog, kCompactWindowLog),
          "take the window");
    Check(ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_enableLongDistanceMatching, 1),
          "take long-distance matching");
    // Every entry has its own CRC-32; the frame's checksum would only repeat it.
    Check(ZSTD_CCtx_setParameter(encoder.get(), ZSTD_c_checksumFlag, 0), "drop the checksum");
    // The frame states its size, so a small group's window is no larger than the group.
    Check(ZSTD_CCtx_setPledgedSrcSize(encoder.get(), sourceBytes), "take the size");
    return encoder;
}

// Feeds input to the encoder with the directive, appending what it writes to out, until the
// encoder has taken all of it (and, for a flush or the end, written everything).
void Feed(ZSTD_CCtx* encoder, const char* input, std::size_t inputBytes, ZSTD_EndDirective mode,
          std::string& out) {
    ZSTD_inBuffer in{input, inputBytes, 0};
    char buffer[1u << 16];
    for (;;) {
        ZSTD_outBuffer outBuffer{buffer, sizeof buffer, 0};
        const std::size_t left = ZSTD_compressStream2(encoder, &outBuffer, &in, mode);
        Check(left, "compress");
        out.append(buffer, outBuffer.pos);
        const bool inputTaken = in.pos == in.size;
        if (mode == ZSTD_e_continue ? inputTaken : (inputTaken && left == 0)) return;
    }
}

}  // namespace

std::vector<CompactEntry> EncodeSolidGroup(const std::vector<SourceEntry>& entries,
                                           const SolidGroup& group) {
    auto encoder = MakeEncoder(group.sourceBytes);
    std::vector<CompactEntry> pieces(group.entryCount);
    std::string chunk(kReadBytes, '\0');
    for (std::size_t k = 0; k < group.entryCount; ++k) {
        const SourceEntry& entry = entries[group.firstEntry + k];
        CompactEntry& piece = pieces[k];
        CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
        std::uint64_t readBytes = 0;
        for (;;) {
            const std::uint32_t count =
                source.Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
            if (count == 0) break;
            readBytes += count;
            if (readBytes > entry.sizeBytes) ThrowChanged(entry);
            piece.crc32 = ZipCrc32(piece.crc32, chunk.data(), count);
            Feed(encoder.get(), chunk.data(), count, ZSTD_e_continue, piece.data);
        }
        if (readBytes != entry.sizeBytes) ThrowChanged(entry);
        piece.uncompressedBytes = static_cast<std::uint32_t>(entry.sizeBytes);
        const bool last = k + 1 == group.entryCount;
        Feed(encoder.get(), nullptr, 0, last ? ZSTD_e_end : ZSTD_e_flush, piece.data);
    }
    return pieces;
}

}  // namespace sfxpack
