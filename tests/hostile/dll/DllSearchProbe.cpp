// Loads "planted.dll" by name, as a lazily loaded library would be, once with the process's
// default search and once after the launcher's first call restricted it to the system folder.
// Prints the outcome; exit code 0 when the planted copy was found only without the restriction.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool restricted = argc > 1 && std::strcmp(argv[1], "--restricted") == 0;
    if (restricted && !SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        std::printf("SetDefaultDllDirectories failed: %lu\n", GetLastError());
        return 2;
    }
    HMODULE planted = LoadLibraryA("planted.dll");
    std::printf("%s search: planted.dll %s\n", restricted ? "restricted" : "default",
                planted ? "loaded" : "not loaded");
    return (planted != nullptr) == !restricted ? 0 : 1;
}
