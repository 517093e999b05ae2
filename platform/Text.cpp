// Searching and ASCII case folding over UTF-8 text, shared by both platforms.
#include "platform/Text.h"

namespace platform {

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToUpperAscii(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Compares unsigned bytes, so a byte of 0x80 or above sorts after every ASCII byte. When one text
// is the other's prefix, the shorter comes first: "ab" against "ABc" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char left = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const unsigned char right = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (left != right) return left < right ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string HexDigits(const unsigned char* bytes, std::size_t count, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high four bits give the first digit and the low four the second, so 0x3F becomes
        // "3f".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::size_t FindChar(const std::string& text, char c, std::size_t from) {
    return text.find(c, from);
}

std::size_t FindLastChar(const std::string& text, char c) { return text.rfind(c); }

}  // namespace platform
