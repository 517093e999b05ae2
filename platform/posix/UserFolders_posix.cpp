// The user's folders in the XDG layout.
#include <stdlib.h>

#include "platform/UserFolders.h"

namespace platform {

std::string LocalAppDataFolder() {
    const char* cache = ::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return cache;
    const char* home = ::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.cache" : std::string();
}

}  // namespace platform
