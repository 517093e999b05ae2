// The archive exception's texts, its fallback to the system's error text, and zlib's causes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "platform/SystemError.h"
#include "zip/archive/ZipException.h"

namespace {

// One cause number paired with the exact description it must produce.
struct CauseCase {
    int cause;
    const char* text;
};

// Every cause listed here has a text of its own, so neither the file name given to the constructor
// nor the system's or runtime's last error may change it.
const CauseCase kOwnTexts[] = {
    {1, "Not super-user"},
    {2, "No such file or directory"},
    {13, "Permission denied"},
    {30, "Read-only file system"},
    {CZipException::badZipFile, "Damaged or not a zip file"},
    {CZipException::badCrc, "Crc mismatched"},
    {CZipException::abortedAction, "Action aborted"},
    {CZipException::abortedSafely, "Action aborted safely"},
    {CZipException::tooManyVolumes, "Limit of the maximum volumes reached (999)"},
    {CZipException::badPassword, "Incorrect password set for the file being decrypted"},
    {CZipException::platformNotSupported, "Cannot create the file for the specified platform"},
    {CZipException::cdirNotFound,
     "The central directory was not found in the archive (or you were trying to open not "
     "the last disk of a multi-disk archive)"},
    {CZipException::pathOutsideTarget,
     "The file name of the entry leads outside the target folder"},
    {CZipException::zlibStreamEnd, "Zlib Library error (end of stream)"},
    {CZipException::zlibStream, "Zlib library error (stream error)"},
    {CZipException::zlibData, "Zlib library error (data error)"},
    {CZipException::zlibMemory, "Not enough memory"},
    {CZipException::zlibBuffer, "Zlib library error (buffer error)"},
    {CZipException::zlibVersion, "Zlib library error (version error)"},
};

// Both error sources are reset so that a fallback description built after this sees no error left
// by an earlier case or test.
void ClearErrors() {
    platform::SetLastSystemError(0);
    platform::SetRuntimeErrorNumber(0);
}

}  // namespace

// The instance's description and the static lookup with its second argument true must agree for
// every listed cause, and the archive path passed in must not show up in either.
TEST(ZipExceptionTest, CausesWithOwnTextIgnoreFileName) {
    for (const CauseCase& c : kOwnTexts) {
        CZipException error(c.cause, "some\\archive.zip");
        EXPECT_EQ(error.GetDescription(), c.text) << c.cause;
        EXPECT_EQ(CZipException::GetCauseDescription(c.cause, true), c.text) << c.cause;
    }
}

// These causes have no text of their own, including a negative one; with both error sources
// cleared the description falls back to "Unknown error" both from an instance and from the static
// lookup.
TEST(ZipExceptionTest, CausesWithoutTextFallBackToSystemText) {
    for (int cause : {100, 3, 31, 118, 501, 508, -4}) {
        ClearErrors();
        EXPECT_EQ(CZipException(cause).GetDescription(), "Unknown error") << cause;
        EXPECT_EQ(CZipException::GetCauseDescription(cause, true), "Unknown error") << cause;
    }
    // The runtime's error number stands in when the system reports no error.
    ClearErrors();
    // The system error is still 0, so runtime error number 2 supplies the text; only the first 25
    // characters are compared, as the description may carry more after it.
    platform::SetRuntimeErrorNumber(2);
    EXPECT_EQ(CZipException(100).GetDescription().substr(0, 25), "No such file or directory");
}

// For cause 502 the runtime's error number is what the description shows: 13 gives "Permission
// denied", compared on its first 17 characters.
TEST(ZipExceptionTest, ZlibSystemErrorTakesRuntimeErrorNumber) {
    ClearErrors();
    platform::SetRuntimeErrorNumber(13);
    EXPECT_EQ(CZipException(502).GetDescription().substr(0, 17), "Permission denied");
    // A runtime error number with no known meaning of its own must still give some text, never an
    // empty description.
    platform::SetRuntimeErrorNumber(502);
    EXPECT_FALSE(CZipException(502).GetDescription().empty());
    // Cleared again so that the next test does not inherit runtime error 502.
    ClearErrors();
}

// Cause 102 has the text "Crc mismatched" (14 characters). A capacity of 10 keeps 9 of them plus
// the terminator, giving "Crc misma"; the buffer is first filled with 'x' so a missing terminator
// would show in the string comparison.
TEST(ZipExceptionTest, MessageTextIsCutToCapacity) {
    CZipException error(102);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(error.GetMessageText(buffer, 10));
    EXPECT_STREQ(buffer, "Crc misma");
    ASSERT_TRUE(error.GetMessageText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Crc mismatched");
    // A null buffer or a zero capacity leaves nothing to write into, and the call reports false.
    EXPECT_FALSE(error.GetMessageText(nullptr, 10));
    EXPECT_FALSE(error.GetMessageText(buffer, 0));
}

// Each zlib result code maps to its own cause; Z_OK and an unknown value such as 42 both fall back
// to the generic cause.
TEST(ZipExceptionTest, ZlibResultsMapToCauses) {
    const int kResults[][2] = {{Z_STREAM_END, CZipException::zlibStreamEnd},
                               {Z_NEED_DICT, CZipException::zlibNeedDict},
                               {Z_ERRNO, CZipException::zlibErrno},
                               {Z_STREAM_ERROR, CZipException::zlibStream},
                               {Z_DATA_ERROR, CZipException::zlibData},
                               {Z_MEM_ERROR, CZipException::zlibMemory},
                               {Z_BUF_ERROR, CZipException::zlibBuffer},
                               {Z_VERSION_ERROR, CZipException::zlibVersion},
                               {Z_OK, CZipException::generic},
                               {42, CZipException::generic}};
    for (const auto& row : kResults) EXPECT_EQ(CZipException::CauseFromZlib(row[0]), row[1]);
}

// A CZipException can be caught as a CException and cast back, keeping its file name, and what()
// gives the same text as the description of cause 101.
TEST(ZipExceptionTest, IsCaughtAsFrameworkException) {
    try {
        throw CZipException(101, "a.zip");
    } catch (const CException& error) {
        const auto* zip = dynamic_cast<const CZipException*>(&error);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(zip->fileName, "a.zip");
        EXPECT_STREQ(error.what(), "Damaged or not a zip file");
    }
}
