// Reading central and local headers, and an entry's attributes and time.
#include "zip/archive/ZipFileHeader.h"

#include <cstring>
#include <ctime>

#include "platform/FileSystem.h"
#include "zip/archive/ZipException.h"
#include "zip/archive/ZipRecordReader.h"
#include "zip/archive/ZipStorage.h"
#include "zip/format/ZipBytes.h"
#include "zip/format/ZipFormat.h"

using zipbytes::Read16;
using zipbytes::Read32;

namespace {

// Only these five systems have their attributes converted. GetSystemAttributes gives default
// attributes to any other system.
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
        // Each missing permission bit adds a flag. Attributes of 0 give 0x23. With bit 30 and bits
        // 22 to 24 all set, the result is 0x10.
        case 3: {
            std::uint32_t result = 0;
            if (attributes & (1u << 30)) result |= 0x10;     // folder
            if (!(attributes & (1u << 22))) result |= 0x20;  // owner may not execute
            if (!(attributes & (1u << 23))) result |= 0x01;  // owner may not write
            if (!(attributes & (1u << 24))) result |= 0x02;  // owner may not read
            return result;
        }
        case 7:
            return attributes & 0x11;
        // Reached only by a system that IsSupportedSystem rejects, and GetSystemAttributes filters
        // those out before calling here.
        default:
            throw CZipException(CZipException::platformNotSupported);
    }
}

// The buffer is allocated even for a length of 0, which resets it. Take then moves the reader past
// the copied bytes.
void CopyTaken(CZipRecordReader& reader, CZipAutoBuffer& into, std::uint16_t length) {
    char* to = into.Allocate(length);  // no length leaves no block
    if (length != 0) std::memcpy(to, reader.Take(length), length);
}

}  // namespace

// Every field is read from the fixed part before the signature is checked. On a bad signature the
// result is false and the name, extra field and comment are not taken, so the reader stops just
// past the fixed part. Otherwise the three are taken in record order.
bool CZipFileHeader::ReadCentral(CZipRecordReader& reader) {
    namespace field = zipformat::centralheader;
    const unsigned char* record = reader.Take(field::kFixedSize);
    std::memcpy(signature, record, sizeof signature);
    versionMadeBy = Read16(record + field::kVersionMadeByOffset);
    versionNeeded = Read16(record + field::kVersionNeededOffset);
    flags = Read16(record + field::kFlagsOffset);
    method = Read16(record + field::kMethodOffset);
    modificationTime = Read16(record + field::kTimeOffset);
    modificationDate = Read16(record + field::kDateOffset);
    crc32 = Read32(record + field::kCrc32Offset);
    compressedSize = Read32(record + field::kCompressedSizeOffset);
    uncompressedSize = Read32(record + field::kUncompressedSizeOffset);
    std::uint16_t nameLength = Read16(record + field::kNameLengthOffset);
    std::uint16_t extraLength = Read16(record + field::kExtraLengthOffset);
    std::uint16_t commentLength = Read16(record + field::kCommentLengthOffset);
    diskNumberStart = Read16(record + field::kDiskNumberStartOffset);
    internalAttributes = Read16(record + field::kInternalAttributesOffset);
    externalAttributes = Read32(record + field::kExternalAttributesOffset);
    localHeaderOffset = Read32(record + field::kLocalHeaderOffsetOffset);
    if (!zipbytes::HasSignature(signature, field::kSignature)) return false;

    // Kept so that ReadLocal can require the same name length in the local header.
    storedNameLength = nameLength;
    CopyTaken(reader, fileName, nameLength);
    CopyTaken(reader, extraField, extraLength);
    CopyTaken(reader, comment, commentLength);
    return true;
}

// Reads the fixed local record at the storage's current position. It returns false if the
// signature, the low four flag bits, the method or the name length differ from the central header.
// It also returns false if the method is not stored, deflated or zstd.
bool CZipFileHeader::ReadLocal(CZipStorage& storage, std::uint16_t& localExtraLength) const {
    namespace field = zipformat::localheader;
    unsigned char record[field::kFixedSize];
    storage.Read(record, field::kFixedSize, true);
    std::uint16_t localFlags = Read16(record + field::kFlagsOffset);
    std::uint16_t localMethod = Read16(record + field::kMethodOffset);
    std::uint16_t nameLength = Read16(record + field::kNameLengthOffset);
    localExtraLength = Read16(record + field::kExtraLengthOffset);
    if (!zipbytes::HasSignature(record, field::kSignature) || (localFlags & 0xF) != (flags & 0xF) ||
        localMethod != method ||
        (method != zipformat::kMethodStored && method != zipformat::kMethodDeflated &&
         method != zipformat::kMethodZstd) ||
        nameLength != storedNameLength)
        return false;
    // With a data descriptor, the local CRC and sizes are not compared, because the format writes
    // those values after the data.
    if (!(localFlags & zipformat::kFlagDataDescriptor) &&
        (Read32(record + field::kCrc32Offset) != crc32 ||
         Read32(record + field::kCompressedSizeOffset) != compressedSize ||
         Read32(record + field::kUncompressedSizeOffset) != uncompressedSize))
        return false;
    // The local name is not compared, only skipped.
    storage.File().Seek(nameLength, CZipAbstractFile::current);
    return true;
}

// An empty name gives an empty string without reading the buffer.
std::string CZipFileHeader::GetEntryName() const {
    return fileName.GetSize() == 0 ? std::string()
                                   : std::string(fileName.GetBuffer(), fileName.GetSize());
}

// A name ending in "\" or "/" counts as a folder for the defaults. For example, "a/" from an
// unsupported system, or with external attributes of 0, gets the default folder attributes. Every
// other name from a supported system has its attributes converted.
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

bool CZipFileHeader::IsFolder() const {
    return (GetSystemAttributes() & platform::kAttributeDirectory) != 0;
}

// The time packs seconds halved into bits 0 to 4, minutes into bits 5 to 10 and the hour into bits
// 11 to 15. For example, 0x6B3D gives 13:25:58. The month is stored from 1, while tm counts from
// 0. The year is stored from 1980, while tm counts from 1900, hence the 80.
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

// Without a descriptor this is the CRC's top byte, so a CRC of 0x1234ABCD gives 0x12. With a
// descriptor it is the time's high byte instead.
unsigned char CZipFileHeader::GetCheckByte() const {
    // With a data descriptor the CRC was unknown when the header was encrypted; the time
    // stands in for it.
    return HasDataDescriptor() ? static_cast<unsigned char>(modificationTime >> 8)
                               : static_cast<unsigned char>(crc32 >> 24);
}
