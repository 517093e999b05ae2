// The deflate encoders sfxpack packs with, one per level of create's scale. The mapping was
// chosen by measuring size and time on the benchmark trees (docs/performance.md, "Packing"):
// - 1 to 5 are the library's own levels of the same number;
// - 6, the default, is libdeflate's 8 (as small as its 9 and faster, and smaller than zlib's 9
//   in less time) or zlib's 6 (0.1 % larger than zlib's 9 for a tenth less time);
// - 7 and 8 are libdeflate's near-optimal 10 and 12 (zlib's 8 and 9 without libdeflate);
// - 9 is zopfli, whose iterated optimal parsing is smaller than 7-Zip's best deflate on the
//   benchmark trees, at 50-60 times the default's CPU; without zopfli, the library's smallest.
#include "tools/pack/DeflateEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <zlib.h>

#include "tools/common/ToolException.h"
#include "tools/pack/PackingLevel.h"

#if SFX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#if SFX_HAVE_ZOPFLI
#include <zopfli/zopfli.h>
#endif

namespace sfxpack {

namespace {

enum class Engine { zlib, libdeflate, zopfli };

struct EngineLevel {
    Engine engine;
    int level;  // the engine's own level; zopfli's iterations
};

#if SFX_HAVE_ZOPFLI
// zopfli's own default; with 1 iteration, samples of the benchmark trees came out larger than
// 7-Zip's -mx=9, with 5 barely smaller (docs/performance.md, "Packing").
constexpr int kZopfliIterations = 15;
#endif

EngineLevel EngineFor(int level) {
    if (!IsPackingLevel(level) || level == kStoreLevel)
        throw CToolException("no deflate encoder for level " + std::to_string(level));
#if SFX_HAVE_ZOPFLI
    if (level == kSmallestLevel) return {Engine::zopfli, kZopfliIterations};
#endif
#if SFX_HAVE_LIBDEFLATE
    static constexpr int kLibdeflateLevels[] = {0, 1, 2, 3, 4, 5, 8, 10, 12, 12};
    return {Engine::libdeflate, kLibdeflateLevels[level]};
#else
    static constexpr int kZlibLevels[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 9};
    return {Engine::zlib, kZlibLevels[level]};
#endif
}

// A fresh zlib stream per buffer: the set-up is small beside the buffers sfxpack hands over.
std::size_t DeflateWithZlib(int level, const unsigned char* in, std::size_t in_nbytes,
                            unsigned char* out, std::size_t out_capacity) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw CToolException("zlib could not start deflating (out of memory?)");
    std::size_t producedBytes = 0;
    int result = Z_OK;
    // zlib counts in 32 bits; entries are below 4 GiB, but the loop does not rely on it.
    const std::size_t kStepBytes = std::numeric_limits<uInt>::max();
    std::size_t inLeft = in_nbytes, outLeft = out_capacity;
    stream.next_in = const_cast<unsigned char*>(in);
    stream.next_out = out;
    while (result == Z_OK) {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(std::min(inLeft, kStepBytes));
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = static_cast<uInt>(std::min(outLeft, kStepBytes));
            outLeft -= stream.avail_out;
            if (stream.avail_out == 0) break;  // out is full before the stream ended
        }
        result = deflate(&stream, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    if (result == Z_STREAM_END) producedBytes = out_capacity - outLeft - stream.avail_out;
    deflateEnd(&stream);
    if (result == Z_STREAM_ERROR) throw CToolException("zlib failed while deflating");
    return producedBytes;
}

#if SFX_HAVE_ZOPFLI
// zopfli always finishes its stream in a buffer of its own (malloc'ed, grown as it goes); the
// result is copied out when it fits.
std::size_t DeflateWithZopfli(int iterations, const unsigned char* in, std::size_t in_nbytes,
                              unsigned char* out, std::size_t out_capacity) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    unsigned char* produced = nullptr;
    std::size_t producedBytes = 0;
    ::ZopfliCompress(&options, ZOPFLI_FORMAT_DEFLATE, in, in_nbytes, &produced, &producedBytes);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(produced, &std::free);
    if (producedBytes == 0 || producedBytes > out_capacity) return 0;
    std::memcpy(out, produced, producedBytes);
    return producedBytes;
}
#endif

}  // namespace

struct DeflateEncoder::State {
    EngineLevel engineLevel{Engine::zlib, 0};
#if SFX_HAVE_LIBDEFLATE
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const {
            libdeflate_free_compressor(compressor);
        }
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
#endif
};

DeflateEncoder::DeflateEncoder(int level) : state(std::make_unique<State>()) {
    state->engineLevel = EngineFor(level);
#if SFX_HAVE_LIBDEFLATE
    if (state->engineLevel.engine == Engine::libdeflate) {
        state->compressor.reset(libdeflate_alloc_compressor(state->engineLevel.level));
        if (!state->compressor)
            throw CToolException("libdeflate could not start deflating (out of memory?)");
    }
#endif
}

DeflateEncoder::~DeflateEncoder() = default;

std::size_t DeflateEncoder::Compress(const unsigned char* in, std::size_t in_nbytes,
                                     unsigned char* out, std::size_t out_capacity) {
    switch (state->engineLevel.engine) {
#if SFX_HAVE_LIBDEFLATE
        case Engine::libdeflate:
            return libdeflate_deflate_compress(state->compressor.get(), in, in_nbytes, out,
                                               out_capacity);
#endif
#if SFX_HAVE_ZOPFLI
        case Engine::zopfli:
            return DeflateWithZopfli(state->engineLevel.level, in, in_nbytes, out, out_capacity);
#endif
        default:
            return DeflateWithZlib(state->engineLevel.level, in, in_nbytes, out, out_capacity);
    }
}

std::string DeflateEncoder::Describe(int level) {
    if (level == kStoreLevel) return "stored";
    const EngineLevel engineLevel = EngineFor(level);
    switch (engineLevel.engine) {
        case Engine::libdeflate:
            return "libdeflate level " + std::to_string(engineLevel.level);
        case Engine::zopfli:
            return "zopfli, " + std::to_string(engineLevel.level) + " iterations";
        default:
            return "zlib level " + std::to_string(engineLevel.level);
    }
}

}  // namespace sfxpack
