// The file class of the framework layer: open with share modes, seek, read, write, close.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "platform/UniqueHandle.h"

namespace platform {

// The system's file handle as a number: a Win32 HANDLE or a POSIX descriptor, -1 for none in both.
struct FileHandleTraits {
    using Handle = std::intptr_t;
    static Handle Invalid() noexcept { return -1; }
    static bool Close(Handle handle) noexcept;  // CloseHandle or close
};
using FileHandle = UniqueHandle<FileHandleTraits>;

}  // namespace platform

// Every failing call throws CFileException with the system's error code.
// The handle is owned: the destructor closes it, copying is not allowed.
class CFile {
public:
    // Open flags; one access mode, one share mode, and the creation modifiers.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,   // the default: others may read and write
        shareDenyWrite = 0x0020,  // others may read only
        shareExclusive = 0x0010,  // others may neither read nor write
        modeCreate = 0x1000,      // create, or truncate an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: open an existing file without truncating it
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const std::string& path, unsigned flags);  // opens or throws
    ~CFile() = default;
    CFile(CFile&& other) noexcept = default;
    CFile& operator=(CFile&& other) noexcept = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    void Open(const std::string& path, unsigned flags);  // throws CFileException
    bool TryOpen(const std::string& path, unsigned flags, std::uint32_t* systemError = nullptr);
    void Close();           // throws when the system reports a failure while closing
    void Abort() noexcept;  // closes without reporting anything
    bool IsOpen() const { return handle.valid(); }

    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    void SetLength(std::uint64_t length);
    void Flush();

    // Reads up to count bytes; fewer only at the end of the file; 0 there.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    // Writes all count bytes or throws (a full disk included).
    void Write(const void* buffer, std::uint32_t count);

    // Sets the file's modification and access times (seconds since 1970) and its settable
    // attributes (see platform/FileSystem.h) through the open handle, which a file written is
    // given without opening it again by its path; false when the system refuses either.
    bool SetTimesAndAttributes(std::int64_t modified, std::int64_t accessed,
                               std::uint32_t attributes);

    const std::string& GetFilePath() const { return path; }

private:
    // The names of the system's open and close calls, for the exception's diagnostics.
    static const char* const kOpenCall;
    static const char* const kCloseCall;

    [[noreturn]] void ThrowLastError(const char* operation) const;

    platform::FileHandle handle;
    std::string path;
};
