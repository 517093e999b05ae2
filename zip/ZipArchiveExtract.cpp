// Extracting one entry: local header checks, decryption, inflate, CRC, time and attributes.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipFile.h"
#include "zip/ZipFormat.h"
#include "zip/ZipPathComponent.h"

using zipformat::kEncryptionHeaderSize;
using zipformat::kMethodDeflated;
using zipformat::kMethodStored;

namespace {

// Bits the platform accepts for a file; the folder bit is folder creation's business, and
// entries of foreign systems carry mode bits in the high word that no platform call takes.
std::uint32_t SettableAttributes(std::uint32_t attributes) {
    std::uint32_t settable = attributes & platform::kSettableAttributes;
    return settable == 0 ? platform::kAttributeNormal : settable;
}

}  // namespace

bool CZipArchive::OpenEntry(std::uint16_t index) {
    if (IsClosed() || index >= GetEntryCount() || openedEntryState != 0) return false;
    info.inputBuffer.Allocate(info.inputBufferSize);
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
    if (entry.method != kMethodStored) {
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
    // Decryption is the larger part of the work; a helper thread does it while this thread
    // inflates. Without a thread this thread reads by itself.
    if (!inputFedByOwner && entry.IsEncrypted() && dataSize > 0) {
        CZipReadAhead::EntryData data;
        data.start = storage.File().GetPosition();
        data.bytes = dataSize;
        data.keys = crypto;
        const std::optional<CZipReadAhead::EntryData> next = NextEncryptedEntryData(index);
        readAhead.Start(storage, crypto, data, info.inputBuffer.GetSize(), next ? &*next : nullptr);
    }
    return true;
}

// The data of the next encrypted file entry after index, as the read-ahead helper may decrypt
// it ahead: none when its local header or its password check byte would refuse it anyway.
std::optional<CZipReadAhead::EntryData> CZipArchive::NextEncryptedEntryData(std::uint16_t index) {
    if (password.GetSize() == 0) return std::nullopt;
    std::uint32_t nextIndex = index + 1u;
    while (nextIndex < GetEntryCount() && (centralDir.GetHeader(nextIndex).IsFolder() ||
                                           !centralDir.GetHeader(nextIndex).IsEncrypted()))
        ++nextIndex;
    if (nextIndex >= GetEntryCount()) return std::nullopt;
    // Entries the workers extract ahead are decrypted by their own readers, not this one.
    if (extractAhead && extractAhead->MayTakeAhead(nextIndex)) return std::nullopt;
    const CZipFileHeader& header = centralDir.GetHeader(static_cast<std::uint16_t>(nextIndex));
    if (header.compressedSize <= kEncryptionHeaderSize) return std::nullopt;

    CZipAbstractFile& file = storage.File();
    const std::uint64_t resume = file.GetPosition();
    std::optional<CZipReadAhead::EntryData> data;
    try {
        file.Seek(static_cast<std::int64_t>(header.localHeaderOffset +
                                            centralDir.GetBytesBeforeArchive()),
                  CZipAbstractFile::begin);
        std::uint16_t extraLength = 0;
        if (header.ReadLocal(storage, extraLength)) {
            file.Seek(extraLength, CZipAbstractFile::current);
            char encryptionHeader[kEncryptionHeaderSize];
            storage.Read(encryptionHeader, kEncryptionHeaderSize, false);
            CZipReadAhead::EntryData candidate;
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

void CZipArchive::RefillInput() {
    if (readAhead.IsRunning()) {
        char* block = nullptr;
        const std::uint32_t count = readAhead.Next(block);
        // The helper ends where the entry's data ends; asked for more, the data lied.
        if (count == 0) ThrowArchiveError(CZipException::badZipFile);
        info.compressedLeft -= count;
        info.stream.next_in = reinterpret_cast<Bytef*>(block);
        info.stream.avail_in = count;
        return;
    }
    const std::uint32_t count = ReadRawInput();
    if (centralDir.GetOpenedEntry()->IsEncrypted())
        crypto.Decode(info.inputBuffer.GetBuffer(), count);
}

std::uint32_t CZipArchive::ReadRawInput() {
    const std::uint32_t count = std::min(info.inputBuffer.GetSize(), info.compressedLeft);
    char* input = info.inputBuffer.GetBuffer();
    storage.Read(input, count, false);
    info.compressedLeft -= count;
    info.stream.next_in = reinterpret_cast<Bytef*>(input);
    info.stream.avail_in = count;
    return count;
}

// On entry: an entry is open. On return: up to n bytes of it are in buffer, and the input
// buffer keeps whatever compressed bytes were read but not yet used. Every pass of the loop
// either produces output, uses input, or ends the call, so the entry's bytes left in the file
// bound it.
std::uint32_t CZipArchive::ReadEntryData(void* buffer, std::uint32_t n) {
    if (openedEntryState != -1 || buffer == nullptr || n == 0) return 0;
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
        if (stream.avail_in == 0 && info.compressedLeft > 0) {
            // The owner reads the next block, and calling again goes on from here.
            if (inputFedByOwner) {
                info.inputWanted = true;
                break;
            }
            RefillInput();
        }
        if (stored) {
            // The data ends before its declared size.
            if (stream.avail_in == 0) ThrowArchiveError(CZipException::badZipFile);
            std::uint32_t count = std::min(stream.avail_out, stream.avail_in);
            std::memcpy(stream.next_out, stream.next_in, count);
            info.crc = static_cast<std::uint32_t>(::crc32(info.crc, stream.next_out, count));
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
            info.crc = static_cast<std::uint32_t>(::crc32(info.crc, outputBefore, count));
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
    std::int64_t modified = entry.GetModificationTime();
    if (modified == -1) modified = now;
    // Time first: a read-only attribute would block the time change.
    bool timeSet = platform::SetFileTimes(targetPath, modified, now);
    bool attributesSet =
        platform::WriteAttributes(targetPath, SettableAttributes(entry.GetSystemAttributes()));
    return timeSet && attributesSet;
}

int CZipArchive::CloseEntry(const std::string& targetPath, bool afterExceptionFlag) {
    if (openedEntryState != -1) return 0;
    // The helper reads the archive file: it stops before anyone else uses that file again.
    readAhead.Stop();
    const CZipFileHeader& entry = *centralDir.GetOpenedEntry();
    int result = 1;
    const bool readToEnd = info.uncompressedLeft == 0;
    if (!afterExceptionFlag) {
        if (!readToEnd)
            result = -1;
        else if (!ignoreCrc && info.crc != entry.crc32)
            ThrowArchiveError(CZipException::badCrc);
        else if (entry.method == kMethodStored &&
                 (info.compressedLeft > 0 || info.stream.avail_in > 0))
            ThrowArchiveError(CZipException::badZipFile);  // stored data longer than its size
        if (entry.method == kMethodDeflated) inflateEnd(&info.stream);
        if (!targetPath.empty() && !SetTimeAndAttributes(targetPath, entry)) result = -2;
    }
    // The descriptor of an entry stopped early is not looked at: its data was not all read.
    centralDir.CloseEntryHeader(!afterExceptionFlag && readToEnd);
    openedEntryState = 0;
    info.inputBuffer.Release();
    zlibBlocks.FreeAll();
    return result;
}

int CZipArchive::WriteEntryToFile(const std::string& targetPath, std::uint32_t bufferSize,
                                  CZipActionCallback* callback, std::uint32_t reportedBytes) {
    int stopCause = 0;
    std::uint64_t writtenBytes = 0;
    CZipFile output(targetPath, kEntryFileFlags);
    CZipAutoBuffer buffer(bufferSize);
    char* data = buffer.GetBuffer();
    for (;;) {
        const std::uint32_t count = ReadEntryData(data, bufferSize);
        if (count > 0) {
            output.Write(data, count);
            writtenBytes += count;
            if (callback != nullptr && writtenBytes > reportedBytes && !callback->Advance(count)) {
                const bool dataLeft = count == bufferSize && ReadEntryData(data, 1) > 0;
                stopCause = dataLeft ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
        }
        if (count != bufferSize) break;
    }
    output.Close();
    return stopCause;
}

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

    CZipActionCallback* callback = GetActionCallback(CallbackExtract);
    if (callback != nullptr) {
        callback->actionKind = CallbackExtract;
        callback->BeginEntry(name, target);
    }
    if (header.IsFolder()) {
        if (callback != nullptr) callback->SetEntryTotal(0);
        ForceFolder(target);
        platform::WriteAttributes(target, SettableAttributes(header.GetSystemAttributes()));
        if (callback != nullptr) callback->EndEntry();
        return true;
    }

    if (callback != nullptr) callback->SetEntryTotal(header.uncompressedSize);
    std::uint32_t reportedBytes = 0;
    // An entry left open by a failure blocks every other until it is closed, as in order.
    CZipExtractAhead* ahead = openedEntryState == 0 && fullPath && newName.empty()
                                  ? ExtractAheadFor(index, targetFolder, bufferSize, false)
                                  : nullptr;
    if (ahead != nullptr && ahead->Request(index)) {
        int stopCause = 0;
        switch (ahead->Replay(index, callback, reportedBytes, stopCause)) {
            case CZipExtractAhead::Outcome::extracted:
                if (callback != nullptr) callback->EndEntry();
                return true;
            case CZipExtractAhead::Outcome::stopped:
                if (stopCause == CZipException::abortedAction)
                    CutToReported(target, header, reportedBytes);
                if (callback != nullptr) callback->EndEntry();
                throw CZipException(stopCause, target);
            case CZipExtractAhead::Outcome::failed:
                // Extracted again here, so that the failure is met as in order.
                break;
        }
    }
    return ExtractFileEntry(index, target, bufferSize, callback, reportedBytes);
}

bool CZipArchive::ExtractFileEntry(std::uint16_t index, const std::string& target,
                                   std::uint32_t bufferSize, CZipActionCallback* callback,
                                   std::uint32_t reportedBytes) {
    if (!OpenEntry(index)) return false;
    ForceFolder(CZipPathComponent(target).GetFolderPath());
    int stopCause = WriteEntryToFile(target, bufferSize, callback, reportedBytes);
    lastCloseResult = CloseEntry(target, false);
    const bool ok = lastCloseResult == 1;
    if (!ok && stopCause == CZipException::abortedSafely) stopCause = CZipException::abortedAction;
    if (callback != nullptr) callback->EndEntry();
    if (stopCause != 0) throw CZipException(stopCause, target);
    return ok;
}

int CZipArchive::CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                            std::uint32_t bufferSize) {
    producedBytes = 0;
    if (bufferSize == 0 || index >= GetEntryCount()) return 0;
    CZipExtractAhead* ahead =
        openedEntryState == 0 ? ExtractAheadFor(index, {}, bufferSize, true) : nullptr;
    if (ahead != nullptr && ahead->Request(index)) {
        std::uint32_t reportedBytes = 0;
        int stopCause = 0;
        if (ahead->Replay(index, nullptr, reportedBytes, stopCause) ==
            CZipExtractAhead::Outcome::extracted) {
            producedBytes = reportedBytes;
            return 1;
        }
        // Checked again here, so that the failure is met as in order.
    }
    if (!OpenEntry(index)) return 0;
    CZipAutoBuffer buffer(bufferSize);
    for (;;) {
        const std::uint32_t count = ReadEntryData(buffer.GetBuffer(), bufferSize);
        if (count == 0) break;
        producedBytes += count;
    }
    return CloseEntry();
}
