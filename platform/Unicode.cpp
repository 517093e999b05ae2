// UTF-8 and UTF-16, both directions, with U+FFFD for whatever is malformed.
#include "platform/Unicode.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[offset] into value and moves offset past it; false (and U+FFFD)
// for a malformed piece, which offset then moves past.
bool DecodeUtf8(const std::string& text, std::size_t& offset, char32_t& value) {
    const auto byteAt = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(offset);
    // Starting with U+FFFD means that every false return below leaves the replacement in value.
    value = kReplacement;
    if (lead < 0x80) {
        ++offset;
        value = lead;
        return true;
    }
    // The sequence length and the range its second byte must fall in (which excludes overlong
    // forms, surrogates and values beyond U+10FFFF); later bytes are 0x80..0xBF.
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    char32_t decoded = 0;
    // 0xC0 and 0xC1 fall to the else branch because they could only start overlong two-byte forms.
    // The same branch catches stray continuation bytes and leads from 0xF5 up, which skip just one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, decoded = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, decoded = lead & 0x0Fu;
        // 0xE0 needs 0xA0 or more to rule out overlong forms below U+0800. 0xED stops at 0x9F to
        // rule out the surrogates U+D800..U+DFFF.
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, decoded = lead & 0x07u;
        // 0xF0 needs 0x90 or more to rule out forms below U+10000. 0xF4 stops at 0x8F so the value
        // never passes U+10FFFF.
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        ++offset;
        return false;
    }
    std::size_t next = offset + 1;
    for (std::size_t k = 1; k < length; ++k, ++next) {
        const unsigned char low = k == 1 ? secondLow : 0x80, high = k == 1 ? secondHigh : 0xBF;
        // On failure, offset rests on the offending byte rather than past it, so that byte is
        // decoded afresh: E2 41 gives U+FFFD and then 'A'.
        if (next >= text.size() || byteAt(next) < low || byteAt(next) > high) {
            offset = next;
            return false;
        }
        // Six bits per continuation byte: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        decoded = (decoded << 6) | (byteAt(next) & 0x3Fu);
    }
    offset = next;
    value = decoded;
    return true;
}

void AppendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) {
    std::u16string result;
    // Each UTF-8 byte yields at most one UTF-16 unit, since a four-byte sequence gives only two.
    result.reserve(utf8.size());
    for (std::size_t offset = 0; offset < utf8.size();) {
        char32_t value = 0;
        // The result is ignored on purpose: a malformed piece already left U+FFFD in value.
        DecodeUtf8(utf8, offset, value);
        if (value < 0x10000) {
            result += static_cast<char16_t>(value);
        } else {
            // U+1F600 minus 0x10000 is 0xF600, which splits into 0xD800+0x3D and 0xDC00+0x200,
            // giving D83D DE00.
            result += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
    return result;
}

std::string Utf16ToUtf8(const char16_t* utf16, std::size_t length) {
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t unit = utf16[i];
        // A high surrogate pairs only with a low one right after it. Any other surrogate becomes
        // U+FFFD, and the unit that follows is still read on its own.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(utf16[i + 1])) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            unit = kReplacement;
        }
        AppendUtf8(result, unit);
    }
    return result;
}

bool IsValidUtf8(const std::string& text) {
    char32_t value = 0;
    // The loop stops at the first malformed piece that DecodeUtf8 reports.
    for (std::size_t offset = 0; offset < text.size();)
        if (!DecodeUtf8(text, offset, value)) return false;
    return true;
}

}  // namespace platform
