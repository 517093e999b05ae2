// The deflate encoder sfxpack packs with. Levels were chosen by measuring size and time on the
// benchmark trees (docs/performance.md, "Packing"): libdeflate's level 8 is as small as its 9 and
// faster, and much faster than zlib's 9 while smaller; zlib's 6 costs 0.1 % of size against its
// 9 for a tenth less time.
#include "tools/pack/DeflateEncoder.h"

#include <algorithm>
#include <limits>

#include "tools/common/ToolException.h"

#if SFX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace sfxpack {

namespace {
#if SFX_HAVE_LIBDEFLATE
constexpr int kPackingLevel = 8;
constexpr int kQuickTestLevel = 1;
#else
constexpr int kPackingLevel = 6;
constexpr int kQuickTestLevel = 1;
#endif
}  // namespace

#if SFX_HAVE_LIBDEFLATE

struct DeflateEncoder::State {
    libdeflate_compressor* compressor = nullptr;
    ~State() { libdeflate_free_compressor(compressor); }
};

DeflateEncoder::DeflateEncoder(Effort effort) : state(std::make_unique<State>()) {
    state->compressor =
        libdeflate_alloc_compressor(effort == Effort::packing ? kPackingLevel : kQuickTestLevel);
    if (state->compressor == nullptr)
        throw CToolException("libdeflate could not start deflating (out of memory?)");
}

std::size_t DeflateEncoder::Compress(const unsigned char* in, std::size_t in_nbytes,
                                     unsigned char* out, std::size_t out_capacity) {
    return libdeflate_deflate_compress(state->compressor, in, in_nbytes, out, out_capacity);
}

const char* DeflateEncoder::Name() { return "libdeflate level 8"; }

#else

struct DeflateEncoder::State {
    int level = kPackingLevel;
};

DeflateEncoder::DeflateEncoder(Effort effort) : state(std::make_unique<State>()) {
    state->level = effort == Effort::packing ? kPackingLevel : kQuickTestLevel;
}

std::size_t DeflateEncoder::Compress(const unsigned char* in, std::size_t in_nbytes,
                                     unsigned char* out, std::size_t out_capacity) {
    // A fresh stream per buffer: deflateReset would keep the same level anyway, and the set-up
    // is small beside the buffers sfxpack hands over.
    z_stream stream{};
    if (deflateInit2(&stream, state->level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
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

const char* DeflateEncoder::Name() { return "zlib level 6"; }

#endif

DeflateEncoder::~DeflateEncoder() = default;

// Bits 1-2 of the flags: 00 normal, 01 maximum, 10 fast, 11 super fast; both levels are normal.
std::uint16_t DeflateEncoder::LevelFlags() { return 0; }

}  // namespace sfxpack
