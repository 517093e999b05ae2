// The extract-once cache's check alone, natively: what EntriesToRestore costs per entry over a
// folder that holds the package as extracted (metadata only, one listing per folder).
// usage: sfx_cachecheck PACKAGE.exe FOLDER [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/CacheCheck.h"
#include "zip/archive/ZipArchive.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sfx_cachecheck PACKAGE.exe FOLDER [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
    CZipArchive archive;
    archive.OpenArchive(argv[1]);
    std::size_t toRestore = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        toRestore += EntriesToRestore(archive, argv[2]).size();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned entries = archive.GetEntryCount();
    archive.CloseArchive();
    // A folder that does not hold the package as extracted measures something else.
    if (toRestore != 0) {
        std::fprintf(stderr, "sfx_cachecheck: %zu entries to restore\n", toRestore / rounds);
        return 1;
    }
    std::printf("entries=%u rounds=%d ns_per_entry=%.0f\n", entries, rounds,
                seconds * 1e9 / rounds / entries);
    return 0;
}
