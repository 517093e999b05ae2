// A small JSON writer: one object or array at a time, strings in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sfxpack {

// A JSON string literal of UTF-8 text, which it stays; control characters, DEL, quotes and
// backslashes are escaped, and malformed sequences become U+FFFD.
std::string JsonString(const std::string& text);

class JsonObject {
public:
    JsonObject& Raw(const std::string& key, const std::string& json);
    JsonObject& Text(const std::string& key, const std::string& text) {
        return Raw(key, JsonString(text));
    }
    JsonObject& Text(const std::string& key, const std::optional<std::string>& text);
    JsonObject& Number(const std::string& key, std::int64_t value);
    JsonObject& Number(const std::string& key, const std::optional<std::int64_t>& value);
    JsonObject& Bool(const std::string& key, bool value) {
        return Raw(key, value ? "true" : "false");
    }
    std::string Finish() const { return "{" + body + "}"; }

private:
    std::string body;
};

}  // namespace sfxpack
