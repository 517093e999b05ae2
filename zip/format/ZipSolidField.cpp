// The solid-group extra field: the extra field is a list of (id, length, data) records.
#include "zip/format/ZipSolidField.h"

#include "zip/format/ZipBytes.h"
#include "zip/format/ZipFormat.h"

namespace zipsolid {

namespace {

constexpr std::size_t kRecordHeaderBytes = 4;  // 16-bit id, 16-bit data length

// Low byte first (little-endian), so kHeaderId 0x5A43 is written as 0x43 then 0x5A.
void Append16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Append32(std::string& out, std::uint32_t value) {
    Append16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Append16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::optional<SolidPosition> FindSolidPosition(const unsigned char* extra, std::size_t extraBytes) {
    using namespace zipformat::solidfield;
    std::size_t at = 0;
    while (extraBytes - at >= kRecordHeaderBytes) {
        const std::uint16_t id = zipbytes::Read16(extra + at);
        const std::size_t dataBytes = zipbytes::Read16(extra + at + 2);
        const std::size_t dataStart = at + kRecordHeaderBytes;
        // A record whose data runs past the end gives none for the whole field, even if a later
        // record would match.
        if (dataBytes > extraBytes - dataStart) return std::nullopt;
        if (id == kHeaderId) {
            // The first record with the id decides: a wrong length gives none without looking at
            // later records.
            if (dataBytes != kDataSize) return std::nullopt;
            SolidPosition where;
            where.group = zipbytes::Read32(extra + dataStart + kGroupOffset);
            where.position = zipbytes::Read32(extra + dataStart + kPositionOffset);
            return where;
        }
        at = dataStart + dataBytes;
    }
    return std::nullopt;
}

// Adds 12 bytes (id, length 8, group, position) after whatever extra already holds, without
// examining it.
void AppendSolidField(std::string& extra, const SolidPosition& where) {
    using namespace zipformat::solidfield;
    Append16(extra, kHeaderId);
    Append16(extra, kDataSize);
    Append32(extra, where.group);
    Append32(extra, where.position);
}

}  // namespace zipsolid
