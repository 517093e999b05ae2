// Text stepping in the ANSI code page (double-byte characters are one unit) for stored bytes in
// that code page, and ASCII case folding for the product's own UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// True when the byte starts a double-byte character (always false where code pages are
// single-byte).
bool IsLeadByte(unsigned char byte);

// Bytes of the character at text[offset]: 2 for a lead byte followed by a non-NUL byte, else 1.
inline std::size_t CharLength(const std::string& text, std::size_t offset) {
    if (offset + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[offset]))) return 2;
    return 1;
}
inline std::size_t CharLength(const char* text) {
    return (IsLeadByte(static_cast<unsigned char>(*text)) && text[1] != '\0') ? 2 : 1;
}

// Upper-cases a text character by character, leaving double-byte characters untouched.
std::string ToUpperMultibyte(const std::string& text);
// Lower-cases likewise.
std::string ToLowerMultibyte(const std::string& text);
// Case-insensitive comparison of two texts (0 when equal).
int CompareNoCase(const std::string& a, const std::string& b);

// Upper-cases the ASCII letters of a UTF-8 text and nothing else: every byte of a multibyte
// UTF-8 character is 0x80 or above, so none is touched (what matching "/T:" and "/S" needs).
std::string ToUpperAscii(const std::string& text);

// Finds a byte that is a whole character (never a trail byte); npos when none.
std::size_t FindChar(const std::string& text, char c, std::size_t from = 0);
// The last such byte; npos when none.
std::size_t FindLastChar(const std::string& text, char c);

}  // namespace platform
