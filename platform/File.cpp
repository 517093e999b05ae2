// The parts of the file class that do not depend on the system: opening with a report, closing,
// the error path.
#include "platform/File.h"

#include "platform/SystemError.h"

CFile::CFile(const std::string& filePath, unsigned flags) { Open(filePath, flags); }

void CFile::Open(const std::string& filePath, unsigned flags) {
    std::uint32_t error = 0;
    if (!TryOpen(filePath, flags, &error)) throw CFileException(error, filePath, kOpenCall);
}

void CFile::Close() {
    if (!IsOpen()) return;
    if (!platform::FileHandleTraits::Close(handle.release()))
        throw CFileException(platform::LastSystemError(), path, kCloseCall);
}

void CFile::Abort() noexcept { handle.reset(); }

void CFile::ThrowLastError(const char* operation) const {
    throw CFileException(platform::LastSystemError(), path, operation);
}
