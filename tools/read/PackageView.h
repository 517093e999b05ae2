// A package as the launcher sees it: where its data segment is, the configuration block, and
// the values the launcher takes from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sfxpack {

struct PackageView {
    std::optional<std::uint64_t> markerOffset;  // none when the search window holds no marker
    std::uint64_t archiveOffset = 0;            // where the archive should begin (with a marker)
    std::uint32_t blockLength = 0;              // the length field as stored
    std::string config;                         // the block text as the launcher takes it, in UTF-8
    bool wellFormed = false;
    std::string error;  // the configuration reader's error text
    std::string title;  // as read; empty when absent
    std::string run;
    std::optional<int> prog;  // none when absent
    int progressSetting = 1;  // what start-up decides with (1 when anything fails)
    int usePw = 0;
    std::optional<std::string> pid;
    std::optional<std::string> password;  // derived from pid, when there is one
    bool waitForAll = false;              // Wait is "all"
    bool cacheForUser = false;            // Cache is "user"

    bool PopupShown() const { return progressSetting != 0; }
    std::string Caption() const { return title.empty() ? "Loading" : title; }
};

// Reads the data segment and the configuration with the launcher's own code.
// Throws CFileException when the file cannot be opened or read.
PackageView ReadPackageView(const std::string& packagePath);

}  // namespace sfxpack
