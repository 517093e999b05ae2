// JSON text for inspect --json.
#include "tools/cli/Json.h"

#include <cstdio>

#include "platform/Unicode.h"

namespace sfxpack {

// The round trip through UTF-16 replaces malformed sequences. After that, only the quote, the
// backslash and control bytes are escaped; other non-ASCII bytes pass through as UTF-8, which JSON
// allows.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Malformed bytes become U+FFFD, so the output is always UTF-8.
    for (char c : platform::Utf16ToUtf8(platform::Utf8ToUtf16(text))) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Raw(const std::string& key, const std::string& json) {
    // A ", " separator precedes every pair but the first, so the caller's first call sets no
    // comma.
    if (!body.empty()) body += ", ";
    body += JsonString(key) + ": " + json;
    return *this;
}

JsonObject& JsonObject::Text(const std::string& key, const std::optional<std::string>& text) {
    // An empty optional becomes the bare literal null rather than a quoted string.
    return Raw(key, text ? JsonString(*text) : "null");
}

JsonObject& JsonObject::Number(const std::string& key, std::int64_t value) {
    return Raw(key, std::to_string(value));
}

JsonObject& JsonObject::Number(const std::string& key, const std::optional<std::int64_t>& value) {
    // An empty optional also becomes null, for the same reason.
    return Raw(key, value ? std::to_string(*value) : "null");
}

}  // namespace sfxpack
