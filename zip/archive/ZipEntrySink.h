// Where the pump puts an entry's bytes: its file, or nowhere when the entry is only checked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/File.h"
#include "zip/archive/ZipFile.h"

class CZipEntrySink {
public:
    // Called once the entry has opened.
    virtual void Open() = 0;
    virtual void Write(const char* data, std::uint32_t n) = 0;
    // After the entry's data ended and was checked, before Close: gives what was written the
    // entry's times and attributes (see CFile::SetTimesAndAttributes); false when refused.
    virtual bool Stamp(std::int64_t modified, std::int64_t accessed, std::uint32_t attributes) = 0;
    // After the entry's data ended or was stopped; may throw as writing does.
    virtual void Close() = 0;
    // After a failure: closes without adding a failure of its own.
    virtual void Abandon() = 0;
    // Extraction ends an entry at the first block shorter than asked for; a check reads until
    // nothing comes, so that it meets whatever lies past the declared size.
    virtual bool EndsAtShortBlock() const = 0;

protected:
    ~CZipEntrySink() = default;
};

// The entry's file at its target path, created with the folders on its way.
class CZipFileSink final : public CZipEntrySink {
public:
    // How an entry's file is opened for writing, in order and by the lanes that write ahead.
    static constexpr unsigned kOpenFlags =
        CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite;

    CZipFileSink() = default;
    explicit CZipFileSink(const std::string& targetPath) : target(targetPath) {}
    void SetTarget(const std::string& targetPath);

    void Open() override;
    void Write(const char* data, std::uint32_t n) override { file.Write(data, n); }
    bool Stamp(std::int64_t modified, std::int64_t accessed, std::uint32_t attributes) override {
        return file.SetTimesAndAttributes(modified, accessed, attributes);
    }
    void Close() override { file.Close(); }
    void Abandon() override;
    bool EndsAtShortBlock() const override { return true; }
    // The file was created (and may hold part of the entry).
    bool Created() const { return created; }

private:
    std::string target;
    CZipFile file;
    bool created = false;
};

// Nothing is written: the entry is read to its end and checked.
class CZipCheckSink final : public CZipEntrySink {
public:
    void Open() override {}
    void Write(const char*, std::uint32_t) override {}
    bool Stamp(std::int64_t, std::int64_t, std::uint32_t) override { return true; }
    void Close() override {}
    void Abandon() override {}
    bool EndsAtShortBlock() const override { return false; }
};
