// Text stepping over stored bytes (the ANSI code page's double-byte characters are one unit, UTF-8
// goes a byte at a time), and searching and ASCII case folding for the product's own UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// True when the byte starts a double-byte character of the system's ANSI code page (always false
// where code pages are single-byte).
bool IsLeadByte(unsigned char byte);

// How stored bytes are read: in the ANSI code page (a block without a prolog, names without the
// UTF-8 flag) or as UTF-8.
enum class StoredEncoding { kAnsi, kUtf8 };

// Bytes of the character at text[0] as far as markup and separators care: in the ANSI code page
// 2 for a lead byte followed by a non-NUL byte; in UTF-8 always 1, because every byte of a
// multibyte UTF-8 character is 0x80 or above and so never one of them.
inline std::size_t CharLength(const char* text, StoredEncoding encoding) {
    return (encoding == StoredEncoding::kAnsi && IsLeadByte(static_cast<unsigned char>(*text)) &&
            text[1] != '\0')
               ? 2
               : 1;
}

// The helpers below take the product's UTF-8 text (paths, arguments), never stored ANSI bytes:
// they work byte by byte, which no lead-byte table may change.

// Lower-cases an ASCII letter; every other byte (any byte of a multibyte character) is kept.
char ToLowerAscii(char c);
// Upper-cases the ASCII letters of a UTF-8 text and nothing else: every byte of a multibyte
// UTF-8 character is 0x80 or above, so none is touched (what matching "/T:" and "/S" needs).
std::string ToUpperAscii(const std::string& text);
// Compares two UTF-8 texts with ASCII letters folded (0 when equal).
int CompareNoCase(const std::string& a, const std::string& b);

// Bytes as hexadecimal digits, two a byte, lower-case unless upperCase is set.
std::string HexDigits(const unsigned char* bytes, std::size_t count, bool upperCase = false);

// Finds an ASCII byte in a UTF-8 text; npos when none.
std::size_t FindChar(const std::string& text, char c, std::size_t from = 0);
// The last such byte; npos when none.
std::size_t FindLastChar(const std::string& text, char c);

}  // namespace platform
