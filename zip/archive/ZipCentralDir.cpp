// Finding the end record, reading the central directory, and opening an entry's local header.
#include "zip/archive/ZipCentralDir.h"

#include <algorithm>
#include <string>

#include "zip/archive/ZipException.h"
#include "zip/archive/ZipRecordReader.h"
#include "zip/archive/ZipStorage.h"
#include "zip/format/ZipBytes.h"
#include "zip/format/ZipEntryName.h"
#include "zip/format/ZipFormat.h"

using zipbytes::Read16;
using zipbytes::Read32;

// Resets the positions that Read fills in and marks the directory as not yet read. The header list
// is left alone here; Clear empties it.
void CZipCentralDir::Init() {
    openedEntry = nullptr;
    endRecordPosition = 0;
    bytesBeforeArchive = 0;
    archiveComment.Release();
    directoryOnDisk = false;
}

void CZipCentralDir::Clear() {
    // The pointer goes first because it points into a header that the next lines free.
    openedEntry = nullptr;
    localExtraField.Release();
    headers.clear();
    archiveComment.Release();
}

// Returns the absolute file position of the end record's signature. It scans backwards from the
// end in chunks of kSearchBufferSize, looking no further than the fixed record plus the largest
// possible comment. For example, in a 30-byte file whose signature starts at byte 8, one chunk
// with reach 30 is read from offset 0, and the result is 30 - 30 + 8 = 8.
std::uint64_t CZipCentralDir::LocateEndRecord() {
    CZipAbstractFile& file = storage->File();
    const std::uint64_t length = file.GetLength();
    const std::uint64_t window = std::min<std::uint64_t>(
        length, zipformat::endrecord::kFixedSize + zipformat::endrecord::kMaxCommentSize);
    // An empty file has nowhere for the record to be.
    if (window == 0) storage->ThrowError(CZipException::cdirNotFound);

    std::vector<unsigned char> chunk(kSearchBufferSize);
    std::uint64_t searched = 0;  // bytes from the end already scanned
    for (;;) {
        const std::uint64_t reach = std::min<std::uint64_t>(searched + kSearchBufferSize, window);
        const std::uint32_t count = static_cast<std::uint32_t>(reach - searched);
        file.Seek(-static_cast<std::int64_t>(reach), CZipAbstractFile::end);
        if (file.Read(chunk.data(), count) != count) storage->ThrowError(CZipException::badZipFile);
        // Backwards, so that the signature nearest the end of the file wins.
        constexpr std::uint32_t kSignatureSize = sizeof zipformat::endrecord::kSignature;
        // The first i tested is count - kSignatureSize, the last start where a whole signature
        // fits. A chunk shorter than a signature tests nothing.
        for (std::uint32_t i = count >= kSignatureSize ? count - kSignatureSize + 1 : 0; i-- > 0;)
            if (zipbytes::HasSignature(&chunk[i], zipformat::endrecord::kSignature))
                return length - reach + i;
        // The whole window has been scanned without a match.
        if (reach >= window) storage->ThrowError(CZipException::cdirNotFound);
        // A signature split across two chunks is still found.
        searched = reach - (kSignatureSize - 1);
    }
}

// Fills the end record's fields, derives where the archive starts in the file, then reads every
// central header. Callers rely on this to set up entry state before any entry is opened.
void CZipCentralDir::Read() {
    CZipAbstractFile& file = storage->File();
    endRecordPosition = LocateEndRecord();
    file.Seek(static_cast<std::int64_t>(endRecordPosition), CZipAbstractFile::begin);
    namespace field = zipformat::endrecord;
    unsigned char record[field::kFixedSize];
    if (file.Read(record, field::kFixedSize) != field::kFixedSize)
        storage->ThrowError(CZipException::badZipFile);
    endSignature = Read32(record);
    thisDisk = Read16(record + field::kThisDiskOffset);
    diskWithDirectory = Read16(record + field::kDiskWithDirectoryOffset);
    entriesOnThisDisk = Read16(record + field::kEntriesOnThisDiskOffset);
    entryCount = Read16(record + field::kEntryCountOffset);
    directorySize = Read32(record + field::kDirectorySizeOffset);
    directoryOffset = Read32(record + field::kDirectoryOffsetOffset);
    const std::uint16_t commentLength = Read16(record + field::kCommentLengthOffset);

    // The comment is read from wherever the fixed-record read left the file.
    storage->UpdateVolumeMode(thisDisk);
    // In 64 bits, so that an offset and size near 4 GiB cannot wrap past the check.
    const std::uint64_t directoryEnd = std::uint64_t{directoryOffset} + directorySize;
    // Without this, bytesBeforeArchive below would wrap around as an unsigned value.
    if (endRecordPosition < directoryEnd) storage->ThrowError(CZipException::badZipFile);
    if (commentLength != 0 &&
        file.Read(archiveComment.Allocate(commentLength), commentLength) != commentLength)
        storage->ThrowError(CZipException::badZipFile);
    // This is the number of bytes that come before the archive, and every stored offset is shifted
    // by it. For example, with the end record at 1100 and a directory of 100 bytes at offset 900,
    // it is 1100 - 1000 = 100.
    bytesBeforeArchive = endRecordPosition - directoryEnd;
    // A directory with no bytes must list no entries, and the reverse.
    if ((directorySize == 0) != (entryCount == 0)) storage->ThrowError(CZipException::badZipFile);
    directoryOnDisk = true;
    storage->ChangeVolume(diskWithDirectory);
    if (directorySize != 0) ReadHeaders();
}

// Seeks to the directory, then reads entryCount headers in file order. Any header that fails to
// parse throws badZipFile.
void CZipCentralDir::ReadHeaders() {
    storage->File().Seek(static_cast<std::int64_t>(directoryOffset + bytesBeforeArchive),
                         CZipAbstractFile::begin);
    headers.clear();
    headers.reserve(entryCount);
    // The whole directory in one read when it is of a usual size; a damaged size costs no more
    // than a bounded chunk.
    CZipRecordReader records(*storage,
                             std::min<std::uint32_t>(directorySize, kDirectoryChunkBytes));
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        // The header is pushed before it is read, so the vector owns it even when reading throws.
        headers.push_back(std::make_unique<CZipFileHeader>());
        if (!headers.back()->ReadCentral(records)) storage->ThrowError(CZipException::badZipFile);
        ConvertEntryName(*headers.back());
    }
    SortHeaders();
}

// Entry indices used elsewhere refer to this order: by starting disk, then by local header offset.
// Two entries at the same disk and offset fail the strict check below, so duplicates are rejected.
void CZipCentralDir::SortHeaders() {
    auto before = [](const std::unique_ptr<CZipFileHeader>& a,
                     const std::unique_ptr<CZipFileHeader>& b) {
        if (a->diskNumberStart != b->diskNumberStart)
            return a->diskNumberStart < b->diskNumberStart;
        return a->localHeaderOffset < b->localHeaderOffset;
    };
    std::sort(headers.begin(), headers.end(), before);
    for (std::size_t i = 1; i < headers.size(); ++i)
        if (!before(headers[i - 1], headers[i])) throw CZipException(CZipException::badZipFile);
}

// Replaces the raw name bytes with the name as decoded for the entry's flags and system.
void CZipCentralDir::ConvertEntryName(CZipFileHeader& header) {
    const std::string name =
        zipname::DecodeEntryName(header.GetEntryName(), header.flags, header.GetSystem());
    name.copy(header.fileName.Allocate(static_cast<std::uint32_t>(name.size())), name.size());
}

// The index is not range-checked here; OpenEntry checks it. On return the file stands at the
// entry's data, which OpenEntry reads from next.
void CZipCentralDir::OpenEntryHeader(std::uint16_t index) {
    openedEntry = headers[index].get();
    storage->ChangeVolume(openedEntry->diskNumberStart);
    storage->File().Seek(
        static_cast<std::int64_t>(openedEntry->localHeaderOffset + bytesBeforeArchive),
        CZipAbstractFile::begin);
    std::uint16_t extraLength = 0;
    if (!openedEntry->ReadLocal(*storage, extraLength))
        storage->ThrowError(CZipException::badZipFile);
    localExtraField.Release();
    storage->Read(localExtraField.Allocate(extraLength), extraLength, true);
    // compressedSize includes the encryption header, since OpenEntry removes that header's size
    // itself. So this is where the data ends whether or not the entry is encrypted.
    openedEntryDataEnd = storage->File().GetPosition() + openedEntry->compressedSize;
}

// CloseEntry asks for the check only for an entry read to its end without an exception. The
// descriptor's CRC and both sizes must equal the central header's, or badZipFile is thrown.
void CZipCentralDir::CloseEntryHeader(bool checkDescriptor) {
    localExtraField.Release();
    if (checkDescriptor && openedEntry != nullptr && openedEntry->HasDataDescriptor()) {
        // Read where the entry's data ends, wherever inflation stopped reading.
        CZipAbstractFile& file = storage->File();
        file.Seek(static_cast<std::int64_t>(openedEntryDataEnd), CZipAbstractFile::begin);
        namespace field = zipformat::descriptor;
        unsigned char descriptor[field::kFieldsSize];
        storage->Read(descriptor, field::kSignatureSize, false);
        // The signature is optional: without it the four bytes just read are the CRC.
        if (zipbytes::HasSignature(descriptor, field::kSignature))
            storage->Read(descriptor, field::kFieldsSize, false);
        else
            storage->Read(descriptor + field::kSignatureSize,
                          field::kFieldsSize - field::kSignatureSize, false);
        if (Read32(descriptor + field::kCrc32Offset) != openedEntry->crc32 ||
            Read32(descriptor + field::kCompressedSizeOffset) != openedEntry->compressedSize ||
            Read32(descriptor + field::kUncompressedSizeOffset) != openedEntry->uncompressedSize)
            storage->ThrowError(CZipException::badZipFile);
    }
    // The entry is cleared whether or not a check was made.
    openedEntry = nullptr;
}
