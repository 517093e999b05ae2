// Windows names compared without case: the system's invariant upper case, one unit at a time.
#include <windows.h>

#include "platform/FileNameKey.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string FileNameKey(const std::string& name) {
    const WideString wide = Wide(name);
    if (wide.empty()) return name;
    // The same length in and out: the invariant upper case maps one unit to one unit.
    WideString upper(wide.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                      static_cast<int>(wide.size()), &upper[0], static_cast<int>(upper.size()),
                      nullptr, nullptr, 0) == 0)
        return name;
    return Narrow(upper);
}

}  // namespace platform
