// Whole-buffer raw deflate at a level of create's scale (tools/pack/PackingLevel.h): libdeflate
// where the build found it, zlib otherwise, and zopfli for the smallest level where the build has
// it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sfxpack {

class DeflateEncoder {
public:
    // level 1 to 9; 1 is also the quick test's, which only asks whether data shrinks at all.
    explicit DeflateEncoder(int level);
    ~DeflateEncoder();
    DeflateEncoder(const DeflateEncoder&) = delete;
    DeflateEncoder& operator=(const DeflateEncoder&) = delete;

    // Deflates in_nbytes into out; returns the compressed byte count, or 0 when the stream does
    // not fit in out_capacity (so a capacity below in_nbytes asks "does it shrink?").
    std::size_t Compress(const unsigned char* in, std::size_t in_nbytes, unsigned char* out,
                         std::size_t out_capacity);

    // What a level deflates with in this build, e.g. "libdeflate level 8", for reports.
    static std::string Describe(int level);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace sfxpack
