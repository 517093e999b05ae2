// Cause texts of the archive layer's exception and the fallback to the system's error text.
#include "zip/archive/ZipException.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/SystemError.h"

namespace {

// Pairs a cause number with its text. FindCauseText searches these pairs.
struct CauseText {
    int cause;
    const char* text;
};

// Causes 1 to 30 are the runtime library's error numbers and carry its texts.
constexpr CauseText kCauseTexts[] = {
    {1, "Not super-user"},
    {2, "No such file or directory"},
    {4, "Interrupted system call"},
    {5, "I/O error"},
    {6, "No such device or address"},
    {9, "Bad file number"},
    {12, "Not enough space"},
    {13, "Permission denied"},
    {14, "Bad address"},
    {17, "File exists"},
    {18, "Cross-device link"},
    {19, "No such device"},
    {20, "Not a directory"},
    {21, "Is a directory"},
    {22, "Invalid argument"},
    {23, "File table overflow"},
    {24, "Too many open files"},
    {27, "File too large"},
    {28, "No space left on device"},
    {29, "Illegal seek"},
    {30, "Read-only file system"},
    {CZipException::badZipFile, "Damaged or not a zip file"},
    {CZipException::badCrc, "Crc mismatched"},
    {CZipException::noCallback, "No disk-spanning callback functor set"},
    {CZipException::aborted, "Disk change aborted"},
    {CZipException::abortedAction, "Action aborted"},
    {CZipException::abortedSafely, "Action aborted safely"},
    {CZipException::nonRemovable,
     "The device selected for the disk spanning archive is non removable"},
    {CZipException::tooManyVolumes, "Limit of the maximum volumes reached (999)"},
    {CZipException::tooLongFileName,
     "The filename of the file being added to the archive is too long"},
    {CZipException::badPassword, "Incorrect password set for the file being decrypted"},
    {CZipException::dirWithSize, "During testing found the directory with the size greater than 0"},
    {CZipException::internalError, "Internal error"},
    {CZipException::platformNotSupported, "Cannot create the file for the specified platform"},
    {CZipException::cdirNotFound,
     "The central directory was not found in the archive (or you were trying to open not the "
     "last disk of a multi-disk archive)"},
    {CZipException::pathOutsideTarget,
     "The file name of the entry leads outside the target folder"},
    {CZipException::zlibStreamEnd, "Zlib Library error (end of stream)"},
    {CZipException::zlibStream, "Zlib library error (stream error)"},
    {CZipException::zlibData, "Zlib library error (data error)"},
    {CZipException::zlibMemory, "Not enough memory"},
    {CZipException::zlibBuffer, "Zlib library error (buffer error)"},
    {CZipException::zlibVersion, "Zlib library error (version error)"},
};

// Searches the table in order, and the first matching cause wins. A cause without a pair gives
// nullptr. For example, 100 (generic), 113 and 502 have no entry here, so the caller falls back to
// other text.
const char* FindCauseText(int cause) {
    for (const CauseText& entry : kCauseTexts)
        if (entry.cause == cause) return entry.text;
    return nullptr;
}

}  // namespace

// The file name is moved in, and the cause is kept as given, even if it is not one of the enum
// values.
CZipException::CZipException(int cause_, std::string fileName_)
    : fileName(std::move(fileName_)), cause(cause_) {}

// Maps each zlib result code to its cause in the 500 range. Any other value goes to generic (100),
// and that includes Z_OK, which is 0.
int CZipException::CauseFromZlib(int zlibResult) {
    switch (zlibResult) {
        case Z_STREAM_END:
            return zlibStreamEnd;
        case Z_NEED_DICT:
            return zlibNeedDict;
        case Z_ERRNO:
            return zlibErrno;
        case Z_STREAM_ERROR:
            return zlibStream;
        case Z_DATA_ERROR:
            return zlibData;
        case Z_MEM_ERROR:
            return zlibMemory;
        case Z_BUF_ERROR:
            return zlibBuffer;
        case Z_VERSION_ERROR:
            return zlibVersion;
        default:
            return generic;
    }
}

// Both overloads allow the fallback, so a cause without text reads the system's last error when
// the description is asked for.
void CZipException::GetDescription(std::string& description) const {
    description = GetCauseDescription(cause, false);
}

std::string CZipException::GetDescription() const { return GetCauseDescription(cause, false); }

// For zlibErrno the cause becomes the runtime's error number. For example, 13 gives "Permission
// denied". A runtime number equal to 502 is replaced by generic, which keeps this call from
// recursing with the same cause forever.
std::string CZipException::GetCauseDescription(int cause, bool noFallback) {
    if (cause == zlibErrno) {
        // zlib's own system error: the runtime's error number tells what went wrong.
        int number = platform::RuntimeErrorNumber();
        return GetCauseDescription(number == zlibErrno ? generic : number, noFallback);
    }
    if (const char* text = FindCauseText(cause)) return text;
    // GetSystemErrorText calls back here only with noFallback set, so this recursion ends after
    // one more level.
    return noFallback ? "Unknown error" : GetSystemErrorText();
}

// Prefers the platform's last error. When that is 0, it uses the runtime's error number instead,
// and 0 there becomes generic. With no system error and runtime number 2, the result is "No such
// file or directory". With neither set, the result is "Unknown error".
std::string CZipException::GetSystemErrorText() {
    std::uint32_t lastError = platform::LastSystemError();
    if (lastError == 0) {
        int number = platform::RuntimeErrorNumber();
        return GetCauseDescription(number == 0 ? generic : number, true);
    }
    std::string text = platform::SystemErrorText(lastError);
    // The platform has no text for some codes; a cause-less text is better than none.
    return text.empty() ? "Unknown error" : text;
}

// Gives false for a null buffer, a zero capacity or an empty description. The zero-capacity check
// is needed because capacity - 1 would wrap around below. The help context is ignored. With
// capacity 5 and "Internal error", the buffer gets "Inte" and a zero.
bool CZipException::GetMessageText(char* buffer, unsigned capacity, unsigned*) const {
    if (buffer == nullptr || capacity == 0) return false;
    std::string description = GetDescription();
    if (description.empty()) return false;
    std::size_t count = std::min<std::size_t>(description.size(), capacity - 1);
    std::memcpy(buffer, description.data(), count);
    buffer[count] = '\0';
    return true;
}
