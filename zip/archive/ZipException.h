// The archive layer's exception: a numeric cause, the file concerned, and the cause's English text.
#pragma once

#include <string>

#include "platform/Exception.h"

class CZipException : public CException {
public:
    enum Cause {
        generic = 100,
        badZipFile = 101,
        badCrc = 102,
        noCallback = 103,
        aborted = 104,
        abortedAction = 105,
        abortedSafely = 106,
        nonRemovable = 107,
        tooManyVolumes = 108,
        tooLongFileName = 109,
        badPassword = 110,
        dirWithSize = 111,
        internalError = 112,
        notRemoved = 113,
        notRenamed = 114,
        platformNotSupported = 115,
        cdirNotFound = 116,
        // An entry name that would be written outside the folder it is extracted to.
        pathOutsideTarget = 117,
        zlibStreamEnd = 500,
        zlibNeedDict = 501,
        zlibErrno = 502,
        zlibStream = 503,
        zlibData = 504,
        zlibMemory = 505,
        zlibBuffer = 506,
        zlibVersion = 507,
    };

    explicit CZipException(int cause = generic, std::string fileName = {});

    // The cause a zlib result stands for (any result zlib does not define gives 100).
    static int CauseFromZlib(int zlibResult);

    void GetDescription(std::string& description) const;
    std::string GetDescription() const;
    // The cause's text; a cause without one gives "Unknown error" when noFallback is set, else
    // the system's text for the last error.
    static std::string GetCauseDescription(int cause, bool noFallback = false);
    // Read when asked, not when thrown: a platform call in between can change it.
    static std::string GetSystemErrorText();
    // Copies at most capacity - 1 bytes of the description and a terminating zero.
    bool GetMessageText(char* buffer, unsigned capacity, unsigned* helpContext = nullptr) const;

    std::string GetErrorMessage() const override { return GetDescription(); }

    std::string fileName;
    int cause;
};
