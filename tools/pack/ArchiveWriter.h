// Streams a ZIP archive into an open file: local headers, entry data, central directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "tools/pack/PreparedEntry.h"
#include "tools/pack/SolidGroupEncoder.h"
#include "tools/pack/SourceTree.h"

namespace sfxpack {

class ZipEncryptor;

class ArchiveWriter {
public:
    // The archive starts at the file's current position; its offsets count from there.
    // With a password every file entry is encrypted; an empty password means none. level is
    // create's (tools/pack/PackingLevel.h): it sets the deflated entries' level flags and how
    // the files streamed here are deflated (not at all at 0).
    ArchiveWriter(CFile& output, std::string password, int level);

    // A folder, or a file read, deflated and encrypted right here, streaming.
    void Add(const SourceEntry& entry);
    // A file whose data was made ready elsewhere (PrepareEntry).
    void AddPrepared(const SourceEntry& entry, const PreparedEntry& prepared);
    // Extra fields for the central directory, one per entry in the order added (empty: none);
    // the local headers carry none.
    void SetCentralExtraFields(std::vector<std::string> fields);
    // A file of a compact package: its piece of its group's frame (method 93), encrypted here
    // when the archive is, with the solid-group extra field in both headers.
    void AddCompact(const SourceEntry& entry, const CompactEntry& piece, std::uint32_t group,
                    std::uint32_t position);
    // Writes the central directory and the end record; the archive is complete afterwards.
    void Finish();

private:
    struct CentralRecord {
        std::string name;
        std::uint16_t versionNeeded = 10;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        DosDateTime modified;
        std::uint32_t crc32 = 0;
        std::uint32_t compressedBytes = 0;
        std::uint32_t uncompressedBytes = 0;
        std::uint32_t attributes = 0;
        std::uint32_t localHeaderOffset = 0;
        std::string extra;  // the same in both headers; empty but in compact packages
    };

    void CheckEntryCount() const;
    CentralRecord StartRecord(const SourceEntry& entry) const;
    void AddFolder(const SourceEntry& entry);
    void AddFile(const SourceEntry& entry);
    // Deflates the source behind dataStart; returns the compressed byte count.
    std::uint64_t DeflateInto(CFile& source, const SourceEntry& entry, CentralRecord& record);
    // Copies the source behind the output's position as it is, taking its CRC (level 0).
    void StoreWithCrc(CFile& source, const SourceEntry& entry, CentralRecord& record);
    // Rewrites the data behind dataStart stored, checking that the source did not change.
    void StoreInto(CFile& source, const SourceEntry& entry, std::uint64_t dataStart,
                   const CentralRecord& record);
    void EncryptInPlace(std::uint64_t headerStart, std::uint64_t dataBytes,
                        const CentralRecord& record);
    // Copies a stored file behind its local header (encrypting it when encrypted), checking that
    // it still has the size and CRC the headers hold.
    void CopyStored(const SourceEntry& entry, const CentralRecord& record, bool encrypted);
    // Copies the file to the output from where both stand, encrypting when an encryptor is given,
    // and returns the CRC of what it read; copiedBytes counts it, and more than mostBytes throws
    // (the file grew while it was packed).
    std::uint32_t CopyCounting(CFile& source, const SourceEntry& entry, std::uint64_t mostBytes,
                               ZipEncryptor* encryptor, std::uint64_t& copiedBytes);
    // Copies the rest of source behind the output's position, encrypted when an encryptor is
    // given, and fails the entry when its bytes are not the size and CRC the record holds.
    void CopyChecked(CFile& source, const SourceEntry& entry, const CentralRecord& record,
                     ZipEncryptor* encryptor);
    void WriteLocalHeader(const CentralRecord& record);
    // The fields local and central headers share, from "version needed" to the name's length.
    static void AppendSharedHeaderFields(std::string& header, const CentralRecord& record);
    std::uint32_t ArchiveOffset(std::uint64_t filePosition) const;

    CFile& output;
    std::string password;
    int level;
    std::uint64_t archiveStart;
    std::vector<CentralRecord> records;
    std::vector<std::string> centralExtraFields;
    std::vector<unsigned char> inBuffer, outBuffer;
};

}  // namespace sfxpack
