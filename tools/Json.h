// A small JSON writer: one object or array at a time, strings escaped byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sfxpack {

// A JSON string literal; control characters, quotes and backslashes are escaped, and bytes of
// 0x80 and above become \u00XX (the text is in a single-byte code page, not UTF-8).
std::string JsonString(const std::string& text);

class JsonObject {
public:
    JsonObject& Raw(const std::string& key, const std::string& json);
    JsonObject& Text(const std::string& key, const std::string& text) { return Raw(key, JsonString(text)); }
    JsonObject& Text(const std::string& key, const std::optional<std::string>& text);
    JsonObject& Number(const std::string& key, std::int64_t value);
    JsonObject& Number(const std::string& key, const std::optional<std::int64_t>& value);
    JsonObject& Bool(const std::string& key, bool value) { return Raw(key, value ? "true" : "false"); }
    std::string Finish() const { return "{" + body + "}"; }

private:
    std::string body;
};

}  // namespace sfxpack
