// The archive file on disk over the platform's CFile.
#include "zip/archive/ZipFile.h"

// Uses the throwing form of CFile::Open, so a failure leaves the constructor.
CZipFile::CZipFile(const std::string& path, unsigned openFlags) { file.Open(path, openFlags); }

// An open file is closed first, so one object can be reopened. On the throwing path, a return
// always gives true.
bool CZipFile::Open(const std::string& path, unsigned openFlags, bool throwOnFailure) {
    if (file.IsOpen()) Close();
    if (throwOnFailure) {
        file.Open(path, openFlags);
        return true;
    }
    return file.TryOpen(path, openFlags);
}

// A closed file is left alone, so Close may be called twice.
void CZipFile::Close() {
    if (file.IsOpen()) file.Close();
}

std::uint64_t CZipFile::Seek(std::int64_t offset, int origin) {
    return file.Seek(offset, static_cast<CFile::SeekPosition>(origin));
}
