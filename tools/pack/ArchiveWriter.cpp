// The ZIP writer. Most files come ready from the pool (PreparedEntry): deflated ones are written
// as they are, stored ones are copied from the file here, checked against the CRC the pool took
// and encrypted on the way. A file too large for the pool is streamed: one pass deflates it
// straight into the output; only when deflating does not pay is the file read a second time and
// stored. Encryption needs the CRC in its header, so its encrypted form is made afterwards, in
// place, chunk by chunk.
#include "tools/pack/ArchiveWriter.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"
#include "tools/pack/PackingLevel.h"
#include "tools/pack/ZipEncryptor.h"
#include "zip/format/ZipCrc32.h"
#include "zip/format/ZipFormat.h"
#include "zip/format/ZipSolidField.h"

namespace sfxpack {

namespace {

using zipformat::kEncryptionHeaderSize;
using zipformat::kFlagEncrypted;
using zipformat::kMethodDeflated;
using zipformat::kMethodStored;

using zipformat::kFlagUtf8Names;

// ASCII names keep the plain form, byte for byte; any other name is marked as UTF-8.
std::uint16_t NameFlags(const std::string& name) {
    // Any byte with its top bit set belongs to a non-ASCII character, and the flag tells readers
    // to decode the name as UTF-8.
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return kFlagUtf8Names;
    return 0;
}

// Version 2.0 made on system 0 (MS-DOS), so readers take the external attributes as DOS ones.
constexpr std::uint16_t kVersionMadeBy = 20;
// Version needed to extract: 2.0 for deflate or encryption, 1.0 for plain stored data and folders.
constexpr std::uint16_t kVersionDeflateOrEncrypt = 20;
constexpr std::uint16_t kVersionPlain = 10;
// The version the ZIP method list gives Zstandard (6.3).
constexpr std::uint16_t kVersionZstd = 63;
// The size of both streaming buffers, and so of each read, deflate round and in-place encryption
// chunk.
constexpr std::size_t kChunkBytes = 256 * 1024;
// The largest value a 32-bit ZIP field holds. No ZIP64 records are written, so every size and
// offset must fit below it.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;

[[noreturn]] void ThrowTooLarge() {
    throw CToolException(
        "the package would reach 4 GiB, more than the launcher can read; "
        "pack fewer or smaller files");
}

[[noreturn]] void ThrowChanged(const SourceEntry& entry) {
    throw CToolException("file \"" + entry.name +
                         "\" changed while it was being packed; try again when it is quiet");
}

// A raw zlib deflate stream, ended by its destructor. Only files too large for the pool come here,
// one at a time on the writing thread.
class Deflater {
public:
    // -MAX_WBITS asks zlib for raw deflate, with no zlib header or Adler-32 trailer, which is the
    // form a ZIP entry holds. 9 is the largest memLevel.
    explicit Deflater(int zlibLevel) {
        stream = {};
        if (deflateInit2(&stream, zlibLevel, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw CToolException("zlib could not start deflating (out of memory?)");
    }
    // deflateEnd frees zlib's state on every way out, including when a read, write or size check
    // throws mid-stream.
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream stream;
};

}  // namespace

// archiveStart is the output position when the writer is made. Everything before it precedes the
// archive, and header offsets are counted from it.
ArchiveWriter::ArchiveWriter(CFile& output, std::string password, int level)
    : output(output),
      password(std::move(password)),
      level(level),
      archiveStart(output.GetPosition()),
      inBuffer(kChunkBytes),
      outBuffer(kChunkBytes) {}

// Checks the absolute file position, then returns it relative to archiveStart. For example, an
// archive starting at file offset 300,000 with a header at 1,000,000 gets 700,000. Callers also
// use it only for the check.
std::uint32_t ArchiveWriter::ArchiveOffset(std::uint64_t filePosition) const {
    // The reader adds the bytes before the archive to 32-bit offsets and keeps file positions in
    // 32 bits as well, so both must fit.
    if (filePosition > kMax32) ThrowTooLarge();
    return static_cast<std::uint32_t>(filePosition - archiveStart);
}

void ArchiveWriter::CheckEntryCount() const {
    // Runs before each entry is added, so records.size() never exceeds kMaxEntryCount.
    if (records.size() >= kMaxEntryCount)
        throw CToolException("more than 65,535 entries, more than a package can hold");
}

// Only the fields every kind of entry shares are filled. Method, CRC and sizes keep their initial
// values, which a folder writes as they are.
ArchiveWriter::CentralRecord ArchiveWriter::StartRecord(const SourceEntry& entry) const {
    CentralRecord record;
    record.name = entry.name;
    record.flags = NameFlags(entry.name);
    record.modified = entry.modified;
    record.attributes = entry.attributes;
    return record;
}

void ArchiveWriter::Add(const SourceEntry& entry) {
    CheckEntryCount();
    if (entry.isFolder)
        AddFolder(entry);
    else
        AddFile(entry);
}

// The pool has already decided the method and taken the CRC, so the header is complete before the
// data and is written once.
void ArchiveWriter::AddPrepared(const SourceEntry& entry, const PreparedEntry& prepared) {
    CheckEntryCount();
    CentralRecord record = StartRecord(entry);
    record.method = prepared.method;
    record.crc32 = prepared.crc32;
    record.uncompressedBytes = prepared.uncompressedBytes;
    record.versionNeeded =
        record.method == kMethodDeflated ? kVersionDeflateOrEncrypt : kVersionPlain;
    if (record.method == kMethodDeflated) record.flags |= DeflateLevelFlags(level);
    if (prepared.encrypted) {
        record.flags |= kFlagEncrypted;
        record.versionNeeded = kVersionDeflateOrEncrypt;
    }
    // Stored data is not held in memory but copied from the file, so its length is the file size
    // plus the encryption header if encrypted. For example, 1,000 bytes encrypted gives 1,000 +
    // kEncryptionHeaderSize. Deflated data is written as prepared.data holds it.
    const bool copied = record.method == kMethodStored;
    const std::uint64_t dataBytes = copied ? std::uint64_t{prepared.uncompressedBytes} +
                                                 (prepared.encrypted ? kEncryptionHeaderSize : 0)
                                           : prepared.data.size();
    if (dataBytes > kMax32) ThrowTooLarge();
    record.compressedBytes = static_cast<std::uint32_t>(dataBytes);
    const std::uint64_t headerStart = output.GetPosition();
    record.localHeaderOffset = ArchiveOffset(headerStart);
    WriteLocalHeader(record);
    // Checks that the entry's end still fits in 32 bits before any of its data is written.
    ArchiveOffset(output.GetPosition() + dataBytes);
    if (copied) {
        CopyStored(entry, record, prepared.encrypted);
    } else {
        std::size_t writtenBytes = 0;
        // CFile::Write takes a 32-bit count, so the data goes out in pieces of at most 1 GiB.
        while (writtenBytes < prepared.data.size()) {
            auto chunkBytes = static_cast<std::uint32_t>(
                std::min<std::size_t>(prepared.data.size() - writtenBytes, 1u << 30));
            output.Write(prepared.data.data() + writtenBytes, chunkBytes);
            writtenBytes += chunkBytes;
        }
    }
    records.push_back(std::move(record));
}

void ArchiveWriter::AddCompact(const SourceEntry& entry, const CompactEntry& piece,
                               std::uint32_t group, std::uint32_t position) {
    CheckEntryCount();
    CentralRecord record = StartRecord(entry);
    // A Zstandard piece of a solid group. The extra field records its group and position and goes
    // into both headers, because WriteLocalHeader and Finish each copy record.extra.
    record.method = zipformat::kMethodZstd;
    record.versionNeeded = kVersionZstd;
    record.crc32 = piece.crc32;
    record.uncompressedBytes = piece.uncompressedBytes;
    zipsolid::AppendSolidField(record.extra, zipsolid::SolidPosition{group, position});
    // The data is copied so that encrypting it leaves piece.data unchanged. The header is made
    // before the data is encrypted and inserted in front of it, in the same order the bytes sit in
    // the entry.
    std::string data = piece.data;
    if (!password.empty()) {
        record.flags |= kFlagEncrypted;
        ZipEncryptor encryptor(password);
        unsigned char header[kEncryptionHeaderSize];
        encryptor.MakeHeader(
            EntryIdentity(entry.name, piece.crc32, piece.uncompressedBytes, piece.data.size()),
            piece.crc32, header);
        encryptor.Encrypt(reinterpret_cast<unsigned char*>(data.data()),
                          static_cast<std::uint32_t>(data.size()));
        data.insert(0, reinterpret_cast<const char*>(header), kEncryptionHeaderSize);
    }
    // The size is checked after the encryption header is added, since that is the length the
    // header records.
    if (data.size() > kMax32) ThrowTooLarge();
    record.compressedBytes = static_cast<std::uint32_t>(data.size());
    record.localHeaderOffset = ArchiveOffset(output.GetPosition());
    WriteLocalHeader(record);
    ArchiveOffset(output.GetPosition() + data.size());
    output.Write(data.data(), static_cast<std::uint32_t>(data.size()));
    records.push_back(std::move(record));
}

// The encryption header is written ahead of the file's bytes. Stored data is as long as the file,
// so uncompressedBytes serves as both sizes in EntryIdentity.
void ArchiveWriter::CopyStored(const SourceEntry& entry, const CentralRecord& record,
                               bool encrypted) {
    std::optional<ZipEncryptor> encryptor;
    if (encrypted) {
        encryptor.emplace(password);
        unsigned char header[kEncryptionHeaderSize];
        encryptor->MakeHeader(EntryIdentity(record.name, record.crc32, record.uncompressedBytes,
                                            record.uncompressedBytes),
                              record.crc32, header);
        output.Write(header, sizeof header);
    }
    CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
    CopyChecked(source, entry, record, encryptor ? &*encryptor : nullptr);
}

// Reads until the end of the file rather than to the expected length, so a file that grew is
// caught as soon as the count passes mostBytes. The CRC is taken over the plain bytes, before
// encryption. copiedBytes adds to the caller's counter.
std::uint32_t ArchiveWriter::CopyCounting(CFile& source, const SourceEntry& entry,
                                          std::uint64_t mostBytes, ZipEncryptor* encryptor,
                                          std::uint64_t& copiedBytes) {
    // crc32(0, nullptr, 0) is zlib's starting CRC value.
    auto crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    for (;;) {
        std::uint32_t readBytes =
            source.Read(inBuffer.data(), static_cast<std::uint32_t>(inBuffer.size()));
        if (readBytes == 0) break;
        copiedBytes += readBytes;
        if (copiedBytes > mostBytes) ThrowChanged(entry);
        crc = ZipCrc32(crc, inBuffer.data(), readBytes);
        if (encryptor) encryptor->Encrypt(inBuffer.data(), readBytes);
        output.Write(inBuffer.data(), readBytes);
    }
    return crc;
}

// mostBytes is the size the headers already hold, so growth throws during the copy. A shorter
// file, or one changed at the same length, throws after it.
void ArchiveWriter::CopyChecked(CFile& source, const SourceEntry& entry,
                                const CentralRecord& record, ZipEncryptor* encryptor) {
    std::uint64_t copiedBytes = 0;
    const std::uint32_t crc =
        CopyCounting(source, entry, record.uncompressedBytes, encryptor, copiedBytes);
    // The headers already hold the CRC taken before; a file that changed since would be
    // written with a CRC that does not match its bytes.
    if (copiedBytes != record.uncompressedBytes || crc != record.crc32) ThrowChanged(entry);
}

// A folder has a local header and no data.
void ArchiveWriter::AddFolder(const SourceEntry& entry) {
    CentralRecord record = StartRecord(entry);
    record.localHeaderOffset = ArchiveOffset(output.GetPosition());
    WriteLocalHeader(record);
    records.push_back(std::move(record));
}

// Order: reserve the header, reserve the encryption header, write the data, encrypt it in place,
// rewrite the header with the final CRC, sizes and method, then move to the entry's end.
void ArchiveWriter::AddFile(const SourceEntry& entry) {
    const bool encrypted = !password.empty();
    CentralRecord record = StartRecord(entry);
    const std::uint64_t headerStart = output.GetPosition();
    record.localHeaderOffset = ArchiveOffset(headerStart);
    // The header is written now to reserve its room and rewritten once sizes and CRC are known.
    WriteLocalHeader(record);
    const std::uint64_t encryptionHeaderStart = output.GetPosition();
    if (encrypted) {
        // These zeros only hold the room. EncryptInPlace overwrites them once the CRC is known.
        unsigned char reserved[kEncryptionHeaderSize] = {};
        output.Write(reserved, sizeof reserved);
    }
    const std::uint64_t dataStart = output.GetPosition();

    CFile source(entry.path, CFile::modeRead | CFile::shareDenyWrite);
    std::uint64_t dataBytes = 0;
    // At the store level there is a single pass that copies while taking the CRC, and no deflate
    // attempt.
    if (level == kStoreLevel) {
        StoreWithCrc(source, entry, record);
        dataBytes = record.uncompressedBytes;
        record.method = kMethodStored;
    } else {
        const std::uint64_t deflatedBytes = DeflateInto(source, entry, record);
        dataBytes = deflatedBytes;
        // Deflating did not pay: for example, a 10,000-byte file that deflates to 10,050 bytes is
        // read again and stored. Equal sizes are also stored.
        if (deflatedBytes >= record.uncompressedBytes) {
            StoreInto(source, entry, dataStart, record);
            dataBytes = record.uncompressedBytes;
            record.method = kMethodStored;
        } else {
            record.method = kMethodDeflated;
            record.flags |= DeflateLevelFlags(level);
        }
    }
    record.versionNeeded =
        record.method == kMethodDeflated ? kVersionDeflateOrEncrypt : kVersionPlain;
    // Encryption needs version 2.0 even for stored data. dataBytes counts the plain data until
    // EncryptInPlace has run, then includes the header.
    if (encrypted) {
        record.flags |= kFlagEncrypted;
        record.versionNeeded = kVersionDeflateOrEncrypt;
        EncryptInPlace(encryptionHeaderStart, dataBytes, record);
        dataBytes += kEncryptionHeaderSize;
    }
    if (dataBytes > kMax32) ThrowTooLarge();
    record.compressedBytes = static_cast<std::uint32_t>(dataBytes);
    // dataStart already lies past the reserved encryption header, so the header is taken back out.
    // With dataStart 1,000 and 500 data bytes encrypted, dataBytes is 512 and entryEnd is 1,500.
    const std::uint64_t entryEnd =
        dataStart + (encrypted ? dataBytes - kEncryptionHeaderSize : dataBytes);
    ArchiveOffset(entryEnd);
    // The rewrite has the same length as the first header, because name and extra are unchanged,
    // so it cannot overrun the data. The next Seek is needed because the write leaves the position
    // at the header's end.
    output.Seek(static_cast<std::int64_t>(headerStart), CFile::begin);
    WriteLocalHeader(record);
    output.Seek(static_cast<std::int64_t>(entryEnd), CFile::begin);
    records.push_back(std::move(record));
}

std::uint64_t ArchiveWriter::DeflateInto(CFile& source, const SourceEntry& entry,
                                         CentralRecord& record) {
    Deflater deflater(StreamingZlibLevel(level));
    z_stream& stream = deflater.stream;
    std::uint64_t inBytes = 0, outBytes = 0;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    int flush = Z_NO_FLUSH;
    // A zero-length read marks the end and switches to Z_FINISH, so the last round feeds no input
    // and only drains zlib.
    while (flush != Z_FINISH) {
        std::uint32_t readBytes =
            source.Read(inBuffer.data(), static_cast<std::uint32_t>(inBuffer.size()));
        inBytes += readBytes;
        // entry.sizeBytes is the size recorded for the entry. Growth throws at once, before more
        // is written.
        if (inBytes > entry.sizeBytes) ThrowChanged(entry);
        crc = ZipCrc32(crc, inBuffer.data(), readBytes);
        flush = readBytes == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = inBuffer.data();
        stream.avail_in = readBytes;
        int result;
        // Drains output until deflate leaves room in outBuffer, which means it has taken all the
        // input it was given.
        do {
            stream.next_out = outBuffer.data();
            stream.avail_out = static_cast<uInt>(outBuffer.size());
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) throw CToolException("zlib failed while deflating");
            std::uint32_t producedBytes =
                static_cast<std::uint32_t>(outBuffer.size() - stream.avail_out);
            output.Write(outBuffer.data(), producedBytes);
            outBytes += producedBytes;
        } while (stream.avail_out == 0);
        // Z_FINISH with a fully drained buffer must end the stream.
        if (flush == Z_FINISH && result != Z_STREAM_END)
            throw CToolException("zlib did not finish the deflate stream");
    }
    // Catches a file that shrank, which the read loop cannot notice.
    if (inBytes != entry.sizeBytes) ThrowChanged(entry);
    record.crc32 = crc;
    record.uncompressedBytes = static_cast<std::uint32_t>(inBytes);
    return outBytes;
}

// Used only at the store level, where nothing was written before, so no rewind is needed.
void ArchiveWriter::StoreWithCrc(CFile& source, const SourceEntry& entry, CentralRecord& record) {
    std::uint64_t copiedBytes = 0;
    const std::uint32_t crc = CopyCounting(source, entry, entry.sizeBytes, nullptr, copiedBytes);
    if (copiedBytes != entry.sizeBytes) ThrowChanged(entry);
    record.crc32 = crc;
    record.uncompressedBytes = static_cast<std::uint32_t>(copiedBytes);
}

void ArchiveWriter::StoreInto(CFile& source, const SourceEntry& entry, std::uint64_t dataStart,
                              const CentralRecord& record) {
    // Rewinds both files: the source to its start, and the output to where the deflated bytes
    // began, which the copy overwrites.
    source.Seek(0, CFile::begin);
    output.Seek(static_cast<std::int64_t>(dataStart), CFile::begin);
    CopyChecked(source, entry, record, nullptr);
    // The deflated attempt was at least as long; cut what is left of it.
    output.SetLength(dataStart + record.uncompressedBytes);
}

// Reads back each chunk of plain data already written, encrypts it and writes it at the same spot.
// One encryptor takes the header and then every chunk, in file order.
void ArchiveWriter::EncryptInPlace(std::uint64_t headerStart, std::uint64_t dataBytes,
                                   const CentralRecord& record) {
    ZipEncryptor encryptor(password);
    unsigned char header[kEncryptionHeaderSize];
    encryptor.MakeHeader(
        EntryIdentity(record.name, record.crc32, record.uncompressedBytes, dataBytes), record.crc32,
        header);
    output.Seek(static_cast<std::int64_t>(headerStart), CFile::begin);
    output.Write(header, sizeof header);
    std::uint64_t position = headerStart + sizeof header;
    std::uint64_t leftBytes = dataBytes;
    while (leftBytes > 0) {
        auto chunkBytes =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(leftBytes, outBuffer.size()));
        output.Seek(static_cast<std::int64_t>(position), CFile::begin);
        // A short read means the output holds fewer bytes than were written into it.
        if (output.Read(outBuffer.data(), chunkBytes) != chunkBytes)
            throw CToolException("the package being written was cut short under us");
        encryptor.Encrypt(outBuffer.data(), chunkBytes);
        output.Seek(static_cast<std::int64_t>(position), CFile::begin);
        output.Write(outBuffer.data(), chunkBytes);
        position += chunkBytes;
        leftBytes -= chunkBytes;
    }
}

// Local and central headers share this run of fields, from version needed to name length.
void ArchiveWriter::AppendSharedHeaderFields(std::string& header, const CentralRecord& record) {
    Append16(header, record.versionNeeded);
    Append16(header, record.flags);
    Append16(header, record.method);
    Append16(header, record.modified.time);
    Append16(header, record.modified.date);
    Append32(header, record.crc32);
    Append32(header, record.compressedBytes);
    Append32(header, record.uncompressedBytes);
    Append16(header, static_cast<std::uint16_t>(record.name.size()));
}

// Signature, shared fields, extra length, name and extra. The central-only fields are left out.
void ArchiveWriter::WriteLocalHeader(const CentralRecord& record) {
    std::string header;
    Append32(header, zipformat::localheader::kSignature);
    AppendSharedHeaderFields(header, record);
    Append16(header, static_cast<std::uint16_t>(record.extra.size()));
    header += record.name;
    header += record.extra;
    output.Write(header.data(), static_cast<std::uint32_t>(header.size()));
}

// Matched to records by index. Records past the end of the list get no central-only field.
void ArchiveWriter::SetCentralExtraFields(std::vector<std::string> fields) {
    centralExtraFields = std::move(fields);
}

// Must run after the last entry is added. Writes the central directory at the current position,
// then the end record.
void ArchiveWriter::Finish() {
    const std::uint64_t directoryStart = output.GetPosition();
    std::string directory;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CentralRecord& record = records[i];
        const std::string noExtra;
        const std::string& extra = i < centralExtraFields.size() ? centralExtraFields[i] : noExtra;
        Append32(directory, zipformat::centralheader::kSignature);
        Append16(directory, kVersionMadeBy);
        AppendSharedHeaderFields(directory, record);
        // The length counts the extra fields of both headers and the central-only one.
        Append16(directory, static_cast<std::uint16_t>(record.extra.size() + extra.size()));
        Append16(directory, 0);  // comment length
        Append16(directory, 0);  // disk number start
        Append16(directory, 0);  // internal attributes
        Append32(directory, record.attributes);
        Append32(directory, record.localHeaderOffset);
        directory += record.name;
        directory += record.extra;  // both headers' fields first, then the central-only ones
        directory += extra;
    }
    // The checks come after the directory is built, so a directory or end record that would cross
    // 4 GiB throws before anything is written.
    const std::uint32_t directoryOffset = ArchiveOffset(directoryStart);
    const std::uint64_t endRecordStart = directoryStart + directory.size();
    ArchiveOffset(endRecordStart + zipformat::endrecord::kFixedSize);
    // One disk holds everything, so the count on this disk and the total are the same.
    const auto entryCount = static_cast<std::uint16_t>(records.size());
    std::string endRecord;
    Append32(endRecord, zipformat::endrecord::kSignature);
    Append16(endRecord, 0);  // this disk
    Append16(endRecord, 0);  // disk with the central directory
    Append16(endRecord, entryCount);
    Append16(endRecord, entryCount);
    Append32(endRecord, static_cast<std::uint32_t>(directory.size()));
    Append32(endRecord, directoryOffset);
    Append16(endRecord, 0);  // comment length
    directory += endRecord;
    // The directory and end record go out in one write.
    output.Write(directory.data(), static_cast<std::uint32_t>(directory.size()));
}

}  // namespace sfxpack
