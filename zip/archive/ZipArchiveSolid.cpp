// Reading compact packages' entries (method 93): each solid group is one Zstandard frame, and an
// entry's data is the piece of it that decodes to exactly the entry's bytes.
#include <algorithm>

#include "zip/archive/ZipArchive.h"
#include "zip/format/ZipCrc32.h"
#include "zip/format/ZipFormat.h"

zipsolid::SolidPosition CZipArchive::SolidPlaceOf(std::uint16_t index) const {
    const CZipFileHeader& header = centralDir.GetHeader(index);
    const auto* extra = reinterpret_cast<const unsigned char*>(header.extraField.GetBuffer());
    const auto where = zipsolid::FindSolidPosition(extra, header.extraField.GetSize());
    if (!where || header.method != zipformat::kMethodZstd || where->position > index)
        ThrowArchiveError(CZipException::badZipFile);
    return *where;
}

bool CZipArchive::GroupGoesOnAfter(std::uint16_t index) const {
    const std::uint32_t next = std::uint32_t{index} + 1;
    if (next >= GetEntryCount()) return false;
    const CZipFileHeader& header = centralDir.GetHeader(static_cast<std::uint16_t>(next));
    if (header.method != zipformat::kMethodZstd) return false;
    const auto* extra = reinterpret_cast<const unsigned char*>(header.extraField.GetBuffer());
    const auto where = zipsolid::FindSolidPosition(extra, header.extraField.GetSize());
    return where && where->position != 0;
}

void CZipArchive::PrepareSolidEntry(std::uint16_t index) {
    const zipsolid::SolidPosition where = SolidPlaceOf(index);
    if (where.position == 0) {
        if (!solid.Restart()) ThrowArchiveError(CZipException::zlibMemory);
        return;
    }
    // The chain counts up within one group, whatever order the entries are read in.
    const zipsolid::SolidPosition before = SolidPlaceOf(static_cast<std::uint16_t>(index - 1));
    if (before.group != where.group || before.position + 1 != where.position)
        ThrowArchiveError(CZipException::badZipFile);
    if (solid.expectedEntry == index) {
        solid.expectedEntry.reset();
        return;
    }
    // Entries taken out of order (a cache restoring some files, a caller that skipped one): the
    // frame is decoded from the group's first entry, each entry checked as in any extraction.
    const auto first = static_cast<std::uint16_t>(index - where.position);
    if (solid.failedGroupStart == first) ThrowArchiveError(CZipException::badZipFile);
    solid.failedGroupStart = first;
    try {
        for (std::uint16_t earlier = first; earlier < index; ++earlier) {
            const zipsolid::SolidPosition place = SolidPlaceOf(earlier);
            if (place.group != where.group || place.position != std::uint32_t{earlier} - first)
                ThrowArchiveError(CZipException::badZipFile);
            std::uint64_t producedBytes = 0;
            if (CheckEntry(earlier, producedBytes) != 1)
                ThrowArchiveError(CZipException::badZipFile);
        }
    } catch (const CZipException& failure) {
        // A wrong password is no damage: the group may be read with the right one.
        if (failure.cause == CZipException::badPassword) solid.failedGroupStart.reset();
        throw;
    }
    if (solid.expectedEntry != index) ThrowArchiveError(CZipException::badZipFile);
    solid.failedGroupStart.reset();
    solid.expectedEntry.reset();
}

// On entry: a method 93 entry is open. On return: as ReadEntryData. Once the entry's bytes are
// all out, the rest of its data is still fed to the decoder (into a one-byte probe), so that the
// frame stands at the next entry's data and bytes beyond the entry's size are found. Every pass
// moves input or output or ends the call; a pass that moves nothing is damage.
std::uint32_t CZipArchive::ReadSolidData(unsigned char* buffer, std::uint32_t n) {
    z_stream& stream = info.stream;
    const std::uint32_t room = std::min(n, info.uncompressedLeft);
    std::uint32_t produced = 0;
    info.inputWanted = false;
    for (;;) {
        const bool tail = info.uncompressedLeft == 0;
        if (produced == room && !tail) break;
        if (stream.avail_in == 0) {
            if (info.compressedLeft > 0) {
                if (!TakeInputBlock()) break;
            } else if (tail) {
                break;
            }
        }
        unsigned char probe = 0;
        const CZipSolidDecoder::Step step =
            tail
                ? solid.Decode(stream.next_in, stream.avail_in, &probe, 1)
                : solid.Decode(stream.next_in, stream.avail_in, buffer + produced, room - produced);
        // Bytes past the entry's size belong to no entry.
        if (step.failed || (tail && step.producedBytes > 0))
            ThrowArchiveError(CZipException::badZipFile);
        if (step.consumedBytes == 0 && step.producedBytes == 0)
            ThrowArchiveError(CZipException::badZipFile);
        stream.next_in += step.consumedBytes;
        stream.avail_in -= static_cast<uInt>(step.consumedBytes);
        const auto count = static_cast<std::uint32_t>(step.producedBytes);
        info.crc = ZipCrc32(info.crc, buffer + produced, count);
        info.uncompressedLeft -= count;
        stream.total_out += count;
        produced += count;
    }
    return produced;
}
