// Appending little-endian integers to a byte string, as ZIP records and the package store them.
#pragma once

#include <cstdint>
#include <string>

namespace sfxpack {

inline void Append16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void Append32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace sfxpack
