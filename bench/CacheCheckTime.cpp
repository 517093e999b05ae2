// The extract-once cache's check alone, natively: what EntriesToRestore costs per entry over a
// folder that holds the package as extracted (metadata only, one listing per folder), and what
// the digest check of every file costs per MB (every fill, and an elevated start), warm.
// usage: sfx_cachecheck PACKAGE.exe FOLDER [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/CacheCheck.h"
#include "launcher/CacheDigests.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipFileHeader.h"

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
    // The digest check reads every file; the package's bytes as extracted, warm.
    const std::vector<std::uint16_t> placed = EntriesAsPlaced(archive, argv[2]);
    double megabytes = 0;
    CZipFileHeader header;
    for (const std::uint16_t index : placed) {
        archive.GetEntryInfo(header, index);
        if (!header.IsFolder()) megabytes += header.uncompressedSize / 1048576.0;
    }
    constexpr int kDigestRounds = 3;
    bool unlike = false;
    const auto digestStart = std::chrono::steady_clock::now();
    for (int round = 0; round < kDigestRounds; ++round)
        unlike = unlike || FirstEntryUnlikeItsDigest(archive, argv[2], placed).has_value();
    const double digestSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - digestStart).count();
    archive.CloseArchive();
    if (unlike) {
        std::fprintf(stderr, "sfx_cachecheck: a file differs from its digest\n");
        return 1;
    }
    // A folder that does not hold the package as extracted measures something else.
    if (toRestore != 0) {
        std::fprintf(stderr, "sfx_cachecheck: %zu entries to restore\n", toRestore / rounds);
        return 1;
    }
    std::printf("entries=%u rounds=%d ns_per_entry=%.0f digest_ms_per_mb=%.2f\n", entries, rounds,
                seconds * 1e9 / rounds / entries,
                megabytes > 0 ? digestSeconds * 1e3 / kDigestRounds / megabytes : 0.0);
    return 0;
}
