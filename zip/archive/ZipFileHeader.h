// One entry of the archive as its central header describes it, with its attributes and time.
#pragma once

#include <cstdint>
#include <string>

#include "zip/archive/ZipAutoBuffer.h"
#include "zip/format/ZipFormat.h"

class CZipRecordReader;
class CZipStorage;

class CZipFileHeader {
public:
    // Attributes given to entries of systems without a converter.
    static constexpr std::uint32_t kDefaultFileAttributes = 0x81A40020;
    static constexpr std::uint32_t kDefaultFolderAttributes = 0x41FF0010;

    CZipFileHeader() = default;
    virtual ~CZipFileHeader() = default;
    CZipFileHeader(const CZipFileHeader&) = default;
    CZipFileHeader& operator=(const CZipFileHeader&) = default;

    // Reads the reader's next central header; false when its signature is wrong.
    bool ReadCentral(CZipRecordReader& reader);
    // Reads the local header at the storage's position and compares it with this central
    // header; false when they disagree. Leaves the position after the name, and the local extra
    // field's length in localExtraLength.
    bool ReadLocal(CZipStorage& storage, std::uint16_t& localExtraLength) const;

    std::string GetEntryName() const;
    int GetSystem() const { return versionMadeBy >> 8; }
    bool IsEncrypted() const { return (flags & zipformat::kFlagEncrypted) != 0; }
    bool HasDataDescriptor() const { return (flags & zipformat::kFlagDataDescriptor) != 0; }
    bool IsFolder() const;
    // The external attributes in the form of system 0 (MS-DOS/FAT).
    std::uint32_t GetSystemAttributes() const;
    // The DOS time and date as seconds since 1970 (local time); -1 when they do not convert.
    std::int64_t GetModificationTime() const;
    // The byte the traditional encryption header ends with for a right password.
    unsigned char GetCheckByte() const;

    unsigned char signature[4] = {0, 0, 0, 0};
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = zipformat::kMethodDeflated;
    std::uint16_t modificationTime = 0;
    std::uint16_t modificationDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    CZipAutoBuffer extraField;
    CZipAutoBuffer fileName;
    // The name's length in the headers; fileName holds it decoded, which may be longer.
    std::uint16_t storedNameLength = 0;
    CZipAutoBuffer comment;
};
