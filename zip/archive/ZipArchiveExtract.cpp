// Extracting one entry: local header checks, decryption, inflate, CRC, time and attributes, and
// the in-order drivers of the entry pump.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipEntrySink.h"
#include "zip/format/ZipCrc32.h"
#include "zip/format/ZipFormat.h"

using zipformat::kEncryptionHeaderSize;
using zipformat::kMethodDeflated;
using zipformat::kMethodStored;
using zipformat::kMethodZstd;

namespace {

// Bits the platform accepts for a file; the folder bit is folder creation's business, and
// entries of foreign systems carry mode bits in the high word that no platform call takes.
std::uint32_t SettableAttributes(std::uint32_t attributes) {
    std::uint32_t settable = attributes & platform::kSettableAttributes;
    return settable == 0 ? platform::kAttributeNormal : settable;
}

// An entry whose time does not convert is given the time it is extracted at.
std::int64_t ModificationTimeOr(const CZipFileHeader& entry, std::int64_t now) {
    const std::int64_t modified = entry.GetModificationTime();
    return modified == -1 ? now : modified;
}

}  // namespace

bool CZipArchive::OpenEntry(std::uint16_t index) {
    if (IsClosed() || index >= GetEntryCount() || openedEntryState != 0) return false;
    if (centralDir.GetHeader(index).method == kMethodZstd) PrepareSolidEntry(index);
    centralDir.OpenEntryHeader(index);
    const CZipFileHeader& entry = *centralDir.GetOpenedEntry();

    std::uint32_t dataSize = entry.compressedSize;
    if (entry.IsEncrypted()) {
        if (password.GetSize() == 0) ThrowArchiveError(CZipException::badPassword);
        if (dataSize < kEncryptionHeaderSize) ThrowArchiveError(CZipException::badZipFile);
        crypto.Initialize(password.GetBuffer(), password.GetSize());
        char header[kEncryptionHeaderSize];
        storage.Read(header, kEncryptionHeaderSize, false);
        crypto.Decode(header, kEncryptionHeaderSize);
        // Only the last byte can be checked; one wrong password in 256 passes.
        if (static_cast<unsigned char>(header[kEncryptionHeaderSize - 1]) != entry.GetCheckByte())
            ThrowArchiveError(CZipException::badPassword);
        dataSize -= kEncryptionHeaderSize;
    }

    z_stream& stream = info.stream;
    if (entry.method != kMethodStored && entry.method != kMethodZstd) {
        if (entry.method != kMethodDeflated) ThrowArchiveError(CZipException::badZipFile);
        std::memset(&stream, 0, sizeof stream);
        stream.zalloc = &CZipPtrList::Allocate;
        stream.zfree = &CZipPtrList::Free;
        stream.opaque = &zlibBlocks;
        // Negative window bits: raw deflate data, without zlib header and trailer.
        CheckInflateResult(inflateInit2(&stream, -MAX_WBITS));
    }
    info.compressedLeft = dataSize;
    info.uncompressedLeft = entry.uncompressedSize;
    info.crc = 0;
    info.inputWanted = false;
    stream.total_out = 0;
    stream.avail_in = 0;
    openedEntryState = -1;
    openedIndex = index;
    CZipOpenedEntry opened;
    opened.index = index;
    opened.data.start = storage.File().GetPosition();
    opened.data.bytes = dataSize;
    opened.data.keys = crypto;
    opened.storage = &storage;
    opened.crypto = entry.IsEncrypted() ? &crypto : nullptr;
    opened.blockBytes = info.inputBufferSize;
    entryInput = chosenInput;
    entryInput->Open(opened);
    return true;
}

std::optional<CZipEntryData> CZipArchive::EncryptedDataOf(std::uint32_t index) {
    if (password.GetSize() == 0 || index >= GetEntryCount()) return std::nullopt;
    const CZipFileHeader& header = centralDir.GetHeader(static_cast<std::uint16_t>(index));
    if (header.IsFolder() || !header.IsEncrypted() ||
        header.compressedSize <= kEncryptionHeaderSize)
        return std::nullopt;

    CZipAbstractFile& file = storage.File();
    const std::uint64_t resume = file.GetPosition();
    std::optional<CZipEntryData> data;
    try {
        file.Seek(static_cast<std::int64_t>(header.localHeaderOffset +
                                            centralDir.GetBytesBeforeArchive()),
                  CZipAbstractFile::begin);
        std::uint16_t extraLength = 0;
        if (header.ReadLocal(storage, extraLength)) {
            file.Seek(extraLength, CZipAbstractFile::current);
            char encryptionHeader[kEncryptionHeaderSize];
            storage.Read(encryptionHeader, kEncryptionHeaderSize, false);
            CZipEntryData candidate;
            candidate.keys.Initialize(password.GetBuffer(), password.GetSize());
            candidate.keys.Decode(encryptionHeader, kEncryptionHeaderSize);
            candidate.start = file.GetPosition();
            candidate.bytes = header.compressedSize - kEncryptionHeaderSize;
            if (static_cast<unsigned char>(encryptionHeader[kEncryptionHeaderSize - 1]) ==
                header.GetCheckByte())
                data = candidate;
        }
    } catch (const CException&) {
        // A header that cannot be read is the caller's to report when it opens that entry.
    }
    file.Seek(static_cast<std::int64_t>(resume), CZipAbstractFile::begin);
    return data;
}

// On entry: an entry is open. On return: up to n bytes of it are in buffer, and the input
// block keeps whatever compressed bytes were read but not yet used; fewer than asked with
// EntryInputWanted when the input has no block yet. Every pass of the loop either produces
// output, uses input, or ends the call, so the entry's bytes left in the file bound it.
bool CZipArchive::TakeInputBlock() {
    char* block = nullptr;
    const std::uint32_t count = entryInput->Next(block);
    // Whoever feeds the input calls again once it has a block, and goes on from here.
    if (count == 0) {
        info.inputWanted = true;
        return false;
    }
    info.compressedLeft -= count;
    info.stream.next_in = reinterpret_cast<Bytef*>(block);
    info.stream.avail_in = count;
    return true;
}

std::uint32_t CZipArchive::ReadEntryData(void* buffer, std::uint32_t n) {
    if (openedEntryState != -1 || buffer == nullptr || n == 0) return 0;
    if (centralDir.GetOpenedEntry()->method == kMethodZstd)
        return ReadSolidData(static_cast<unsigned char*>(buffer), n);
    z_stream& stream = info.stream;
    const bool stored = centralDir.GetOpenedEntry()->method == kMethodStored;
    stream.next_out = static_cast<Bytef*>(buffer);
    stream.avail_out = std::min(n, info.uncompressedLeft);
    std::uint32_t produced = 0;
    info.inputWanted = false;
    // Asked past the entry's size: still let inflate see the rest of its input. Stored data
    // produces nothing past its size; data left over fails the size check at closing.
    const bool force = !stored && stream.avail_out == 0 && info.compressedLeft > 0;

    while (stream.avail_out > 0 || (force && info.compressedLeft > 0)) {
        if (stream.avail_in == 0 && info.compressedLeft > 0 && !TakeInputBlock()) break;
        if (stored) {
            // The data ends before its declared size.
            if (stream.avail_in == 0) ThrowArchiveError(CZipException::badZipFile);
            std::uint32_t count = std::min(stream.avail_out, stream.avail_in);
            std::memcpy(stream.next_out, stream.next_in, count);
            info.crc = ZipCrc32(info.crc, stream.next_out, count);
            stream.next_in += count;
            stream.avail_in -= count;
            stream.next_out += count;
            stream.avail_out -= count;
            stream.total_out += count;
            info.uncompressedLeft -= count;
            produced += count;
        } else {
            const uLong totalBefore = stream.total_out;
            const Bytef* outputBefore = stream.next_out;
            const uInt inputBefore = stream.avail_in;
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            const std::uint32_t count = static_cast<std::uint32_t>(stream.total_out - totalBefore);
            info.crc = ZipCrc32(info.crc, outputBefore, count);
            info.uncompressedLeft -= count;
            produced += count;
            if (result == Z_STREAM_END) return produced;
            CheckInflateResult(result);
            // A result zlib lets pass without progress (a dictionary request) would repeat.
            if (count == 0 && stream.avail_in == inputBefore)
                ThrowArchiveError(CZipException::badZipFile);
        }
    }
    return produced;
}

bool CZipArchive::SetTimeAndAttributes(const std::string& targetPath,
                                       const CZipFileHeader& entry) const {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t modified = ModificationTimeOr(entry, now);
    // Time first: a read-only attribute would block the time change.
    bool timeSet = platform::SetFileTimes(targetPath, modified, now);
    bool attributesSet =
        platform::WriteAttributes(targetPath, SettableAttributes(entry.GetSystemAttributes()));
    return timeSet && attributesSet;
}

int CZipArchive::CloseEntry(CZipEntrySink* target, bool afterExceptionFlag) {
    if (openedEntryState != -1) return 0;
    // A helper may be reading the archive file: it stops before anyone else uses that file again.
    entryInput->Close();
    const CZipFileHeader& entry = *centralDir.GetOpenedEntry();
    int result = 1;
    const bool readToEnd = info.uncompressedLeft == 0;
    if (!afterExceptionFlag) {
        if (!readToEnd)
            result = -1;
        else if (info.crc != entry.crc32)
            ThrowArchiveError(CZipException::badCrc);
        else if ((entry.method == kMethodStored || entry.method == kMethodZstd) &&
                 (info.compressedLeft > 0 || info.stream.avail_in > 0))
            ThrowArchiveError(CZipException::badZipFile);  // data longer than its size
        if (readToEnd && entry.method == kMethodZstd) {
            // A group's frame must end with its last entry, so nothing of it goes unchecked.
            const bool goesOn = GroupGoesOnAfter(openedIndex);
            if (!goesOn && !solid.frameDone) ThrowArchiveError(CZipException::badZipFile);
            if (goesOn) solid.expectedEntry = static_cast<std::uint16_t>(openedIndex + 1);
        }
        if (entry.method == kMethodDeflated) inflateEnd(&info.stream);
        if (target != nullptr) {
            const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
            if (!target->Stamp(ModificationTimeOr(entry, now), now,
                               SettableAttributes(entry.GetSystemAttributes())))
                result = -2;
        }
    }
    // The descriptor of an entry stopped early is not looked at: its data was not all read.
    centralDir.CloseEntryHeader(!afterExceptionFlag && readToEnd);
    openedEntryState = 0;
    zlibBlocks.FreeAll();
    return result;
}

namespace {

// Tells the callback of each block beyond those it was told of already (by work done ahead).
class CZipCallbackObserver final : public CZipBlockObserver {
public:
    CZipCallbackObserver(CZipActionCallback& callback_, std::uint32_t reportedBytes_)
        : callback(callback_), reportedBytes(reportedBytes_) {}
    bool Written(std::uint32_t n) override {
        writtenBytes += n;
        return writtenBytes <= reportedBytes || callback.Advance(n);
    }

private:
    CZipActionCallback& callback;
    const std::uint64_t reportedBytes;
    std::uint64_t writtenBytes = 0;
};

// Counts the bytes read as they come, so that a failure leaves the count where it stopped.
class CZipCountingObserver final : public CZipBlockObserver {
public:
    explicit CZipCountingObserver(std::uint64_t& bytes_) : bytes(bytes_) {}
    bool Written(std::uint32_t n) override {
        bytes += n;
        return true;
    }

private:
    std::uint64_t& bytes;
};

}  // namespace

bool CZipArchive::ExtractEntry(std::uint16_t index, const std::string& targetFolder, bool fullPath,
                               const std::string& newName, std::uint32_t bufferSize) {
    lastCloseResult = 0;
    // Without a block size the read loop could not advance.
    if (bufferSize == 0) return false;
    CZipFileHeader header;
    if (!GetEntryInfo(header, index)) return false;
    const std::string name = header.GetEntryName();
    if (!StaysInsideTarget(name, fullPath, newName))
        ThrowArchiveError(CZipException::pathOutsideTarget);
    const std::string target = BuildTargetPath(name, targetFolder, fullPath, newName);

    CZipNoCallback none;
    CZipActionCallback* registered = GetActionCallback(CallbackExtract);
    CZipActionCallback& callback = registered != nullptr ? *registered : none;
    callback.BeginEntry(name, target);
    if (header.IsFolder()) {
        callback.SetEntryTotal(0);
        ForceFolder(target);
        platform::WriteAttributes(target, SettableAttributes(header.GetSystemAttributes()));
        callback.EndEntry();
        return true;
    }
    callback.SetEntryTotal(header.uncompressedSize);
    return ExtractFileEntry(index, target, bufferSize, callback, 0);
}

bool CZipArchive::ExtractFileEntry(std::uint16_t index, const std::string& target,
                                   std::uint32_t bufferSize, CZipActionCallback& callback,
                                   std::uint32_t reportedBytes) {
    lastCloseResult = 0;
    CZipFileSink file(target);
    CZipCallbackObserver observer(callback, reportedBytes);
    CZipEntryPump pump;
    if (!pump.Begin(*this, index, file, bufferSize, observer)) return false;
    // This reader's inputs always have the next block: a pause would mean data that lied.
    if (pump.Drain() == CZipEntryPump::Drained::wantsInput)
        ThrowArchiveError(CZipException::badZipFile);
    lastCloseResult = pump.End();
    const bool ok = lastCloseResult == 1;
    callback.EndEntry();
    if (pump.StopAsked()) throw CZipException(CZipEntryPump::StopCause(ok), target);
    return ok;
}

int CZipArchive::CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                            std::uint32_t bufferSize) {
    producedBytes = 0;
    if (bufferSize == 0 || index >= GetEntryCount()) return 0;
    CZipCheckSink nothing;
    CZipCountingObserver counter(producedBytes);
    CZipEntryPump pump;
    if (!pump.Begin(*this, index, nothing, bufferSize, counter)) return 0;
    if (pump.Drain() == CZipEntryPump::Drained::wantsInput)
        ThrowArchiveError(CZipException::badZipFile);
    return pump.End();
}
