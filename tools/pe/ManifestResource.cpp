// Finding requestedExecutionLevel's level attribute by text, so the rest of the manifest keeps
// every byte (a parse and rewrite would reformat it).
#include "tools/pe/ManifestResource.h"

#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

// The attribute value's position in the manifest, without its quotes.
struct ValueSpan {
    std::size_t start = 0, length = 0;
};

// Only the first requestedExecutionLevel start tag is searched, up to its first '>'.
std::optional<ValueSpan> FindLevelValue(const std::string& manifest) {
    const std::size_t element = manifest.find("<requestedExecutionLevel");
    if (element == std::string::npos) return std::nullopt;
    const std::size_t elementEnd = manifest.find('>', element);
    if (elementEnd == std::string::npos) return std::nullopt;
    // Each "level" inside the tag is tried in turn. It counts only when whitespace precedes it, so
    // an attribute whose name merely ends in "level" is passed over.
    for (std::size_t at = manifest.find("level", element); at < elementEnd;
         at = manifest.find("level", at + 1)) {
        const char before = manifest[at - 1];
        if (before != ' ' && before != '\t' && before != '\r' && before != '\n') continue;
        // Whitespace after the five letters is skipped, and the next character must be '='; this
        // rejects names such as "levels".
        std::size_t equals = manifest.find_first_not_of(" \t\r\n", at + 5);
        if (equals >= elementEnd || manifest[equals] != '=') continue;
        const std::size_t quote = manifest.find_first_not_of(" \t\r\n", equals + 1);
        if (quote >= elementEnd || (manifest[quote] != '"' && manifest[quote] != '\'')) continue;
        // The value ends at the same kind of quote that opened it. When that quote lies past the
        // tag's end, the search gives up instead of trying later matches.
        const std::size_t close = manifest.find(manifest[quote], quote + 1);
        if (close >= elementEnd) return std::nullopt;
        // For level="asInvoker" with the opening quote at q, the span is start q+1 and length 9.
        return ValueSpan{quote + 1, close - quote - 1};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ManifestExecutionLevel(const std::string& manifest) {
    const std::optional<ValueSpan> value = FindLevelValue(manifest);
    if (!value) return std::nullopt;
    return manifest.substr(value->start, value->length);
}

std::string WithExecutionLevel(const std::string& manifest, const std::string& level) {
    const std::optional<ValueSpan> value = FindLevelValue(manifest);
    if (!value)
        throw CToolException(
            "the launcher's manifest asks for no execution level, so --admin "
            "has nothing to change; use a launcher image with its manifest");
    std::string changed = manifest;
    // Only the value's bytes change; the quotes and every other byte stay where they were.
    changed.replace(value->start, value->length, level);
    return changed;
}

}  // namespace sfxpack
