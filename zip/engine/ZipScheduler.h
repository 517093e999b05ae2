// The helpers that work ahead of a reader on other threads, put together over one reader by its
// caller: entries are extracted and checked in the caller's order, as the reader would, faster.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipEntryInput.h"
#include "zip/engine/ZipExtractAhead.h"
#include "zip/engine/ZipReadAhead.h"

// Two helpers, neither visible in what the caller gets (entry order, 64 KiB callback blocks,
// stops, causes and texts stay those of the reader alone):
// - read-ahead: the reader's input; a thread decrypts the open entry's blocks while the caller
//   inflates and writes, and the start of the next encrypted entry alongside
//   (zip/engine/ZipReadAhead.h);
// - extract-ahead: worker threads extract whole later entries into their files with readers of
//   their own, and the caller replays their progress when it reaches them
//   (zip/engine/ZipExtractAhead.h).
// The reader must outlive the scheduler; the scheduler closes an entry a failure left open when
// it goes, since that entry reads through it.
class CZipScheduler final : private CZipEntryInput {
public:
    explicit CZipScheduler(CZipArchive& reader);
    ~CZipScheduler();
    CZipScheduler(const CZipScheduler&) = delete;
    CZipScheduler& operator=(const CZipScheduler&) = delete;

    // What CZipArchive::ExtractEntry does; entries after index are extracted ahead when the
    // entry keeps its own name with its full path.
    bool ExtractEntry(std::uint16_t index, const std::string& targetFolder, bool fullPath = true,
                      const std::string& newName = {},
                      std::uint32_t bufferSize = CZipArchive::kDefaultBufferSize);
    // What CZipArchive::CheckEntry does; later entries are checked ahead.
    int CheckEntry(std::uint16_t index, std::uint64_t& producedBytes,
                   std::uint32_t bufferSize = CZipArchive::kDefaultBufferSize);

private:
    using Task = CZipExtractAhead::Task;

    // The engine that works ahead after index into targetFolder with blocks of blockBytes and
    // the reader's current password; none when entries are not worked ahead.
    CZipExtractAhead* EngineFor(std::uint16_t index, const std::string& targetFolder,
                                std::uint32_t blockBytes, Task task);
    CZipExtractAhead::Plan MakePlan(const std::string& absoluteFolder, std::uint32_t blockBytes,
                                    Task task) const;
    // Cuts a file written ahead to what the caller was told of before it stopped.
    void CutToReported(const std::string& targetPath, const CZipFileHeader& entry,
                       std::uint32_t reportedBytes) const;

    // The reader's input: the read-ahead helper for encrypted entries, the reader's own reading
    // for the rest or when no thread starts.
    void Open(const CZipOpenedEntry& entry) override;
    std::uint32_t Next(char*& block) override;
    void Close() override;
    void ArchiveClosing() override;
    // The next encrypted file entry after index that the reader itself will read, as the
    // read-ahead helper may decrypt it ahead.
    std::optional<CZipEntryData> NextEntryReadAhead(std::uint16_t index);

    CZipArchive& reader;
    bool isInput = false;  // the reader reads its entries through this scheduler
    CZipFileInput fileInput;
    CZipStorage* storage = nullptr;  // the open entry's, while the helper reads it
    // Its workers use readers of their own, nothing of the reader's.
    std::optional<CZipExtractAhead> extractAhead;
    // Declared last: its thread ends before anything it uses goes away.
    CZipReadAhead readAhead;
};
