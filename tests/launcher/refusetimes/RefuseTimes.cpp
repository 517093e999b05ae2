// Test helper, preloaded into the launcher's tests: a file system that keeps no times below
// folders named "refuses-times" and no attributes below folders named "refuses-attributes", as
// some network shares and FAT volumes behave. utimensat and chmod fail there with EPERM.
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

namespace {

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool Below(const char* path, const char* folderName) {
    return path != nullptr && strstr(path, folderName) != nullptr;
}

}  // namespace

extern "C" int utimensat(int folder, const char* path, const struct timespec times[2], int flags) {
    if (Below(path, "/refuses-times/")) {
        errno = EPERM;
        return -1;
    }
    using Function = int (*)(int, const char*, const struct timespec*, int);
    static const Function real = Real<Function>("utimensat");
    return real(folder, path, times, flags);
}

extern "C" int chmod(const char* path, mode_t mode) {
    if (Below(path, "/refuses-attributes/")) {
        errno = EPERM;
        return -1;
    }
    using Function = int (*)(const char*, mode_t);
    static const Function real = Real<Function>("chmod");
    return real(path, mode);
}
