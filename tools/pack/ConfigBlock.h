// The configuration block of a package: the XML text the launcher reads its settings from.
#pragma once

#include <optional>
#include <string>

#include "package/DataSegment.h"

namespace sfxpack {

// The launcher reads at most this many bytes of the block.
constexpr std::size_t kMaxConfigBlockBytes = kMaxBlockTextBytes;

struct PackageSettings {
    std::string title;  // popup caption; empty gives the launcher's default
    std::string run;    // program to start, "\" separators; empty starts nothing
    int prog = 1;       // 0 hides the popup
    int usePw = 0;      // non-zero: entries are protected with the password derived from pid
    std::optional<std::string> pid;
    bool waitForAll = false;    // writes Wait "all"
    bool cacheForUser = false;  // writes Cache "user"
};

// Escapes the characters that XML text cannot hold as they are.
std::string EscapeXmlText(const std::string& text);

// The block: the configuration root, one child per line, CR LF line ends including the last one.
// Throws CToolException when it would be longer than kMaxConfigBlockBytes.
std::string BuildConfigBlock(const PackageSettings& settings);

}  // namespace sfxpack
