// The state of the entry being extracted: zlib stream, bytes left on both sides, running CRC.
#pragma once

#include <zlib.h>

#include <cstdint>

class CZipInternalInfo {
public:
    static constexpr std::uint32_t kInputBufferSize = 65536;

    CZipInternalInfo() : stream() {}
    virtual ~CZipInternalInfo() = default;
    CZipInternalInfo(const CZipInternalInfo&) = delete;
    CZipInternalInfo& operator=(const CZipInternalInfo&) = delete;

    z_stream stream;
    std::uint32_t uncompressedLeft = 0;
    std::uint32_t compressedLeft = 0;
    std::uint32_t crc = 0;
    // Reading stopped where the next input block was needed and the input had none yet.
    bool inputWanted = false;
    std::uint32_t inputBufferSize = kInputBufferSize;
};
