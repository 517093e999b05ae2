// Resource strings are UTF-8 (they were UTF-16 in the image), so their JSON form escapes every
// non-ASCII character as UTF-16 \u units instead of Json.h's byte-wise escapes.
#include "tools/cli/ResourceReport.h"

#include <cstdio>

#include "tools/common/LittleEndian.h"
#include "tools/common/Utf16Text.h"

namespace sfxpack {

namespace {

std::string JsonUnicodeString(const std::string& utf8) {
    const std::string units = Utf8ToUtf16Le(utf8, "a resource string");
    std::string out = "\"";
    // The loop steps two bytes at a time, one UTF-16LE unit each; i + 1 < size never reads half a
    // unit.
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const unsigned unit = Get16(units, i);
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            // %04x writes lowercase hex padded to four digits. Eight bytes hold the six characters
            // and the terminator.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        }
    }
    return out + "\"";
}

}  // namespace

void AddResourceJson(JsonObject& report, const ResourceSummary& summary) {
    std::string sizes = "[";
    for (const std::string& size : summary.iconSizes)
        sizes += (sizes.size() > 1 ? ", " : "") + JsonString(size);
    std::string strings = "{";
    for (const auto& [key, value] : summary.versionStrings)
        strings += (strings.size() > 1 ? ", " : "") + JsonUnicodeString(key) + ": " +
                   JsonUnicodeString(value);
    // The array and object are built by hand and passed through Raw, because JsonObject only takes
    // finished JSON values.
    report.Raw("icon_sizes", sizes + "]")
        .Raw("version_info", strings + "}")
        .Text("execution_level", summary.executionLevel);
}

void PrintResourceText(const ResourceSummary& summary) {
    // When the resources could not be read, only this line is printed; the icon, level and version
    // lines are skipped.
    if (!summary.error.empty()) {
        std::printf("resources:            not readable: %s\n", summary.error.c_str());
        return;
    }
    std::string sizes;
    for (const std::string& size : summary.iconSizes) sizes += (sizes.empty() ? "" : ", ") + size;
    std::printf("icon:                 %s\n", sizes.empty() ? "none" : sizes.c_str());
    std::printf("execution level:      %s\n", summary.executionLevel.value_or("none").c_str());
    // With no strings the header line itself ends in " none". Otherwise each key follows, indented
    // and left-aligned in 17 columns.
    std::printf("version information:%s\n", summary.versionStrings.empty() ? " none" : "");
    for (const auto& [key, value] : summary.versionStrings)
        std::printf("  %-17s %s\n", key.c_str(), value.c_str());
}

}  // namespace sfxpack
