// Multibyte-aware text helpers shared by both platforms.
#include "platform/Text.h"

#include <cctype>

namespace platform {

namespace {

template <typename Transform>
std::string MapSingleBytes(const std::string& text, Transform transform) {
    std::string result = text;
    for (std::size_t i = 0; i < result.size();) {
        std::size_t length = CharLength(result, i);
        if (length == 1)
            result[i] = static_cast<char>(transform(static_cast<unsigned char>(result[i])));
        i += length;
    }
    return result;
}

}  // namespace

std::string ToUpperMultibyte(const std::string& text) {
    return MapSingleBytes(text, [](unsigned char c) { return std::toupper(c); });
}

std::string ToLowerMultibyte(const std::string& text) {
    return MapSingleBytes(text, [](unsigned char c) { return std::tolower(c); });
}

std::string ToUpperAscii(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    return ToLowerMultibyte(a).compare(ToLowerMultibyte(b));
}

std::size_t FindChar(const std::string& text, char c, std::size_t from) {
    for (std::size_t i = from; i < text.size(); i += CharLength(text, i))
        if (text[i] == c) return i;
    return std::string::npos;
}

std::size_t FindLastChar(const std::string& text, char c) {
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
        if (text[i] == c) found = i;
    return found;
}

}  // namespace platform
