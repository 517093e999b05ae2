// The archive file on disk: the file interface over the platform's CFile, failures left as
// CFileException.
#pragma once

#include "platform/File.h"
#include "zip/archive/ZipAbstractFile.h"

// Owns one CFile and forwards each call to it. Open and Close add the checks found in ZipFile.cpp.
class CZipFile : public CZipAbstractFile {
public:
    CZipFile() = default;
    // Opens or throws CFileException.
    CZipFile(const std::string& path, unsigned openFlags);

    bool Open(const std::string& path, unsigned openFlags, bool throwOnFailure) override;
    void Close() override;
    void Flush() override { file.Flush(); }
    std::uint64_t GetPosition() const override { return file.GetPosition(); }
    // The int origin is cast straight to CFile::SeekPosition. The origin values callers pass, such
    // as CZipAbstractFile::current in ReadLocal, must therefore equal CFile's.
    std::uint64_t Seek(std::int64_t offset, int origin) override;
    std::uint64_t GetLength() const override { return file.GetLength(); }
    void SetLength(std::uint64_t length) override { file.SetLength(length); }
    std::string GetFilePath() const override { return file.GetFilePath(); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        return file.Read(buffer, count);
    }
    void Write(const void* buffer, std::uint32_t count) override { file.Write(buffer, count); }
    // CZipFileSink::Abandon checks this so that it does not close a file twice.
    bool IsClosed() const override { return !file.IsOpen(); }
    // Not part of the abstract file interface, so only code holding a CZipFile can reach it.
    // CZipFileSink::Stamp is one such caller.
    bool SetTimesAndAttributes(std::int64_t modified, std::int64_t accessed,
                               std::uint32_t attributes) {
        return file.SetTimesAndAttributes(modified, accessed, attributes);
    }

private:
    CFile file;
};
