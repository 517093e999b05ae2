// Little-endian fields of archive records.
#pragma once

#include <cstdint>

namespace zipbytes {

// The first byte is the low one: bytes 0x34 0x12 give 0x1234 on any machine.
inline std::uint16_t Read16(const void* at) {
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t Read32(const void* at) {
    const unsigned char* p = static_cast<const unsigned char*>(at);
    // Each byte is widened to 32 bits before its shift, so the fourth byte can fill bit 31 in
    // unsigned arithmetic.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline bool HasSignature(const void* at, std::uint32_t signature) {
    return Read32(at) == signature;
}

}  // namespace zipbytes
