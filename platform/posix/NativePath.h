// Paths inside the system use "\"; POSIX calls get "/" instead.
#pragma once

#include <string>

namespace platform {

inline std::string NativePath(const std::string& path) {
    std::string result = path;
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

}  // namespace platform
