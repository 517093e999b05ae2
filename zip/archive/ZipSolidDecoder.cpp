// The Zstandard decoder behind method 93, over libzstd's streaming interface.
#include "zip/archive/ZipSolidDecoder.h"

#include <zstd.h>

void CZipSolidDecoder::Free::operator()(ZSTD_DCtx_s* decoder) const { ZSTD_freeDCtx(decoder); }

CZipSolidDecoder::CZipSolidDecoder() = default;
CZipSolidDecoder::~CZipSolidDecoder() = default;

// A context is created once and capped at kMaxWindowLog; later restarts reset only the session,
// which keeps that cap and the context's memory.
bool CZipSolidDecoder::Restart() {
    expectedEntry.reset();
    frameDone = false;
    if (!context) {
        context.reset(ZSTD_createDCtx());
        if (!context) return false;
        if (ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kMaxWindowLog)))
            return false;
        return true;
    }
    return !ZSTD_isError(ZSTD_DCtx_reset(context.get(), ZSTD_reset_session_only));
}

CZipSolidDecoder::Step CZipSolidDecoder::Decode(const void* input, std::size_t inputBytes,
                                                void* output, std::size_t outputBytes) {
    Step step;
    // When Restart never made a context, every step fails.
    if (!context) {
        step.failed = true;
        return step;
    }
    ZSTD_inBuffer in{input, inputBytes, 0};
    ZSTD_outBuffer out{output, outputBytes, 0};
    // The counts come from how far libzstd moved both positions, and a failed step still reports
    // them.
    const std::size_t result = ZSTD_decompressStream(context.get(), &out, &in);
    step.consumedBytes = in.pos;
    step.producedBytes = out.pos;
    step.failed = ZSTD_isError(result) != 0;
    // 0: the frame is complete and flushed; anything more would start another frame.
    step.frameDone = !step.failed && result == 0;
    // The decoder's flag mirrors the last step, so a failed step clears it too.
    frameDone = step.frameDone;
    return step;
}
