// Standard handles made inheritable for a started program.
#include "platform/win32/InheritedStandardHandles.h"

namespace platform {

CInheritedStandardHandles::CInheritedStandardHandles(STARTUPINFOW& startup) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(STD_INPUT_HANDLE, inputCopy);
    startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE, outputCopy);
    startup.hStdError = Inheritable(STD_ERROR_HANDLE, errorCopy);
}

HANDLE CInheritedStandardHandles::Inheritable(DWORD which, NullKernelHandle& copy) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return handle;
    DWORD flags = 0;
    if (GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT)) return handle;
    HANDLE duplicate = nullptr;
    const HANDLE self = GetCurrentProcess();
    // A handle that cannot be copied is passed as it is: a console's own handles reach a program
    // of the same console without inheritance.
    if (!DuplicateHandle(self, handle, self, &duplicate, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return handle;
    copy.reset(duplicate);
    return duplicate;
}

}  // namespace platform
