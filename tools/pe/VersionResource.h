// The version resource (VS_VERSIONINFO): the fixed file and product version numbers and the
// strings Explorer and signing tools show.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sfxpack {

struct VersionInfo {
    std::uint64_t fileVersion = 0;  // a.b.c.d as four 16-bit parts, a highest
    std::uint64_t productVersion = 0;
    std::vector<std::pair<std::string, std::string>> strings;  // key, value (UTF-8), in order
};

// The string keys a version resource may carry.
const std::vector<std::string>& VersionStringKeys();

// "a.b.c.d", each part 0..65535; throws CToolException naming `what` otherwise.
std::uint64_t ParseVersionNumber(const std::string& text, const std::string& what);

// The resource's bytes: US English, Unicode strings. Throws CToolException on text that is not
// UTF-8.
std::string BuildVersionResource(const VersionInfo& info);
// Reads a version resource; throws CToolException when it is damaged.
VersionInfo ParseVersionResource(const std::string& data);

}  // namespace sfxpack
