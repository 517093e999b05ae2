// Little-endian integers in byte strings, as ZIP records, PE images, resources and the package
// store them, and the alignment those formats pad to: the one set every room of sfxpack uses.
#pragma once

#include <cstddef>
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

// Overwrites little-endian integers inside a byte string (the caller checked the range).
inline void Put16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}
inline void Put32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian integers from a byte string (the caller checked the range; ByteView
// checks it for data from a file).
inline std::uint16_t Get16(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}
inline std::uint32_t Get32(const std::string& bytes, std::size_t offset) {
    return Get16(bytes, offset) | static_cast<std::uint32_t>(Get16(bytes, offset + 2)) << 16;
}

// The value rounded up to a multiple of alignment (which is not 0).
template <typename Unsigned>
constexpr Unsigned AlignUp(Unsigned value, Unsigned alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Zero bytes appended up to the next multiple of alignment.
inline void PadTo(std::string& out, std::size_t alignment) {
    out.resize(AlignUp(out.size(), alignment), '\0');
}

}  // namespace sfxpack
