// Reading central and local headers, and an entry's attributes and time.
#include "zip/ZipFileHeader.h"

#include <cstring>
#include <ctime>

#include "platform/FileSystem.h"
#include "zip/ZipBytes.h"
#include "zip/ZipException.h"
#include "zip/ZipStorage.h"

using zipbytes::Read16;
using zipbytes::Read32;

namespace {

// Systems whose attribute bits ConvertAttributesToDos can map. GetSystemAttributes gives an entry
// from any other system the default file or folder attributes instead.
bool IsSupportedSystem(int system) {
    return system == 0 || system == 3 || system == 6 || system == 7 || system == 10;
}

// Attributes of a supported system in the form of system 0.
std::uint32_t ConvertAttributesToDos(int fromSystem, std::uint32_t attributes) {
    switch (fromSystem) {
        case 0:
        case 6:
        case 10:
            return attributes;
        // Only bits in the upper half are tested. For example, an entry with bit 30 and bits 22,
        // 23 and 24 all set gives 0x10 alone.
        case 3: {
            std::uint32_t result = 0;
            if (attributes & (1u << 30)) result |= 0x10;     // folder
            if (!(attributes & (1u << 22))) result |= 0x20;  // owner may not execute
            if (!(attributes & (1u << 23))) result |= 0x01;  // owner may not write
            if (!(attributes & (1u << 24))) result |= 0x02;  // owner may not read
            return result;
        }
        // Only bits 0x01 and 0x10 are kept, so 0x31 becomes 0x11.
        case 7:
            return attributes & 0x11;
        default:
            // Reached only by a caller that skips IsSupportedSystem; GetSystemAttributes checks it
            // first.
            throw CZipException(CZipException::platformNotSupported);
    }
}

}  // namespace

// The fixed fields are overwritten before the signature is checked, so after false they hold
// whatever record was read. The name, extra field and comment are read only once the signature
// matches.
bool CZipFileHeader::ReadCentral(CZipStorage& storage) {
    unsigned char record[kCentralSize];
    storage.Read(record, kCentralSize, true);
    std::memcpy(signature, record, 4);
    versionMadeBy = Read16(record + 4);
    versionNeeded = Read16(record + 6);
    flags = Read16(record + 8);
    method = Read16(record + 10);
    modificationTime = Read16(record + 12);
    modificationDate = Read16(record + 14);
    crc32 = Read32(record + 16);
    compressedSize = Read32(record + 20);
    uncompressedSize = Read32(record + 24);
    std::uint16_t nameLength = Read16(record + 28);
    std::uint16_t extraLength = Read16(record + 30);
    std::uint16_t commentLength = Read16(record + 32);
    diskNumberStart = Read16(record + 34);
    internalAttributes = Read16(record + 36);
    externalAttributes = Read32(record + 38);
    localHeaderOffset = Read32(record + 42);
    if (!zipbytes::HasSignature(signature, 0x01, 0x02)) return false;

    // A header whose name, extra field or comment runs onto another volume is refused by the
    // comparison at the end.
    int volume = storage.GetCurrentVolume();
    // Kept so that ReadLocal can compare the local name length with it.
    storedNameLength = nameLength;
    storage.Read(fileName.Allocate(nameLength), nameLength, true);
    storage.Read(extraField.Allocate(extraLength), extraLength, true);
    storage.Read(comment.Allocate(commentLength), commentLength, true);
    return storage.GetCurrentVolume() == volume;
}

// Checks the local header against this central one: signature, the low four flag bits, the method
// (only 0 or 8 pass) and the name length. On success the file is left at the local extra field,
// whose length the caller receives to skip it.
bool CZipFileHeader::ReadLocal(CZipStorage& storage, std::uint16_t& localExtraLength) const {
    unsigned char record[kLocalSize];
    storage.Read(record, kLocalSize, true);
    std::uint16_t localFlags = Read16(record + 6);
    std::uint16_t localMethod = Read16(record + 8);
    std::uint16_t nameLength = Read16(record + 26);
    localExtraLength = Read16(record + 28);
    if (!zipbytes::HasSignature(record, 0x03, 0x04) || (localFlags & 0xF) != (flags & 0xF) ||
        localMethod != method || (method != 0 && method != 8) || nameLength != storedNameLength)
        return false;
    // With a data descriptor the local CRC and sizes are not compared, since the real values
    // follow the data.
    if (!(localFlags & kFlagDataDescriptor) &&
        (Read32(record + 14) != crc32 || Read32(record + 18) != compressedSize ||
         Read32(record + 22) != uncompressedSize))
        return false;
    // The local name is not compared, only skipped.
    storage.File().Seek(nameLength, CZipAbstractFile::current);
    return true;
}

// An empty name returns before the buffer is used.
std::string CZipFileHeader::GetEntryName() const {
    return fileName.GetSize() == 0 ? std::string()
                                   : std::string(fileName.GetBuffer(), fileName.GetSize());
}

// A trailing separator decides folder or file when the system is unsupported or the attributes are
// 0. For example, "docs/" from system 3 with attributes 0 gets kDefaultFolderAttributes rather
// than converting to 0x23.
std::uint32_t CZipFileHeader::GetSystemAttributes() const {
    std::uint32_t size = fileName.GetSize();
    char last = size == 0 ? '\0' : fileName.GetBuffer()[size - 1];
    bool endsWithSeparator = last == '\\' || last == '/';
    int system = GetSystem();
    if (!IsSupportedSystem(system))
        return endsWithSeparator ? kDefaultFolderAttributes : kDefaultFileAttributes;
    if (externalAttributes == 0 && endsWithSeparator) return kDefaultFolderAttributes;
    return ConvertAttributesToDos(system, externalAttributes);
}

// An entry from an unsupported system counts as a folder only when its name ends in a separator.
bool CZipFileHeader::IsFolder() const {
    return (GetSystemAttributes() & platform::kAttributeDirectory) != 0;
}

// The time 0x6C25 gives a seconds field of 5 (×2 = 10), minutes (0x6C25 >> 5) & 0x3F = 33 and hour
// 0x6C25 >> 11 = 13, so 13:33:10. The month is stored 1-based, hence the −1. The year counts from
// 1980, hence +80 for tm's 1900 base.
std::int64_t CZipFileHeader::GetModificationTime() const {
    std::tm fields{};
    fields.tm_sec = (modificationTime & 0x1F) * 2;
    fields.tm_min = (modificationTime >> 5) & 0x3F;
    fields.tm_hour = modificationTime >> 11;
    fields.tm_mday = modificationDate & 0x1F;
    fields.tm_mon = ((modificationDate >> 5) & 0x0F) - 1;
    fields.tm_year = (modificationDate >> 9) + 80;
    fields.tm_isdst = -1;  // the conversion decides whether daylight saving applies
    return platform::MakeLocalTime(fields);
}

unsigned char CZipFileHeader::GetCheckByte() const {
    // With a data descriptor the CRC was unknown when the header was encrypted; the time
    // stands in for it.
    return HasDataDescriptor() ? static_cast<unsigned char>(modificationTime >> 8)
                               : static_cast<unsigned char>(crc32 >> 24);
}
