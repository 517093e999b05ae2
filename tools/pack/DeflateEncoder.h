// Whole-buffer raw deflate: libdeflate where the build found it, zlib otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sfxpack {

class DeflateEncoder {
public:
    enum class Effort {
        quickTest,  // the fastest level: only asks whether the data shrinks at all
        packing,    // the level packages are written with
    };

    explicit DeflateEncoder(Effort effort);
    ~DeflateEncoder();
    DeflateEncoder(const DeflateEncoder&) = delete;
    DeflateEncoder& operator=(const DeflateEncoder&) = delete;

    // Deflates in_nbytes into out; returns the compressed byte count, or 0 when the stream does
    // not fit in out_capacity (so a capacity below in_nbytes asks "does it shrink?").
    std::size_t Compress(const unsigned char* in, std::size_t in_nbytes, unsigned char* out,
                         std::size_t out_capacity);

    // The general purpose flag bits 1-2 that name the level used, for the entry's headers.
    static std::uint16_t LevelFlags();
    // "libdeflate level 8" or "zlib level 6", for reports.
    static const char* Name();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace sfxpack
