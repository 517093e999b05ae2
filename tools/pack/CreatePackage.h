// sfxpack create: launcher image, data segment marker, configuration block, archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/PackingLevel.h"
#include "tools/pack/ResourceChanges.h"

namespace sfxpack {

// How far the archive is written, reported after each entry.
struct PackingProgress {
    std::size_t entriesDone = 0;
    std::size_t entryCount = 0;
    std::uint64_t bytesDone = 0;  // of the files' own bytes
    std::uint64_t totalBytes = 0;
};

struct CreateOptions {
    std::string stubPath;  // empty: the launcher image that came with sfxpack
    std::string outPath;
    std::string sourceFolder;
    std::string run;  // "/" or "\" separators
    std::string title;
    std::optional<int> prog;
    std::optional<std::string> pid;
    bool newPid = false;
    bool encrypt = false;
    bool waitForAll = false;
    bool console = false;  // the stub must be a console launcher image
    bool cacheForUser = false;
    ResourceChanges resources;  // icon, version information, execution level
    unsigned workerCount = 0;   // threads that compress; 0: one per processor
    int level = kDefaultLevel;  // 0 stores, 9 is the smallest (tools/pack/PackingLevel.h)
    std::function<void(const PackingProgress&)> progress;  // none: nothing reported
    bool compact = false;  // Zstandard in solid groups (tools/pack/CompactLayout.h)
};

struct CreateResult {
    std::string pid;  // empty when the package has none
    std::size_t entryCount = 0;
    std::vector<std::string> warnings;  // made anyway, but worth the vendor's look
};

// Writes the package atomically: a temporary file beside the output, renamed over it at the end,
// removed on any failure. Throws CToolException (refusals) or CFileException (file failures).
CreateResult CreatePackage(const CreateOptions& options);

}  // namespace sfxpack
