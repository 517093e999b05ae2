// Bounds-checked little-endian reads from a byte string, for the image formats sfxpack rewrites.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

// ByteView keeps a reference to the bytes, not a copy, so the string must outlive the view. Every
// read goes through Require, so an offset past the end throws CToolException naming `what`.
class ByteView {
public:
    // `what` names the data in the message of a read past its end.
    ByteView(const std::string& bytes, std::string what) : bytes(bytes), what(std::move(what)) {}

    std::size_t Size() const { return bytes.size(); }
    bool Holds(std::uint64_t offset, std::uint64_t length) const {
        // This compares length with the room left after offset, so offset + length is never formed
        // and cannot overflow. For example, size 10, offset 8, length 4: 4 > 2, so false. Offset
        // equal to the size with length 0 holds.
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    void Require(std::uint64_t offset, std::uint64_t length) const {
        if (!Holds(offset, length))
            throw CToolException(what + " is damaged: a field at offset " + std::to_string(offset) +
                                 " runs past its end");
    }
    std::uint8_t U8(std::uint64_t offset) const {
        Require(offset, 1);
        return static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(offset)]);
    }
    std::uint16_t U16(std::uint64_t offset) const {
        Require(offset, 2);
        return Get16(bytes, static_cast<std::size_t>(offset));
    }
    std::uint32_t U32(std::uint64_t offset) const {
        Require(offset, 4);
        return Get32(bytes, static_cast<std::size_t>(offset));
    }
    // Returns a copy of the range, checked like every other read.
    std::string Slice(std::uint64_t offset, std::uint64_t length) const {
        Require(offset, length);
        return bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }
    // For damage found by checks other than bounds; the message has the same " is damaged: " form
    // as a read past the end.
    [[noreturn]] void Fail(const std::string& why) const {
        throw CToolException(what + " is damaged: " + why);
    }

private:
    const std::string& bytes;
    std::string what;
};

}  // namespace sfxpack
