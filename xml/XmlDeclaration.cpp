// Reading the encoding pseudo-attribute of an XML declaration.
#include "xml/XmlDeclaration.h"

#include "platform/Text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Lowers only the text's bytes, so expected must be given in lower case; the lengths must also be
// equal, so "utf-8x" and "utf" both fail.
bool EqualsNoCase(const std::string& text, const char* expected) {
    std::size_t i = 0;
    for (; expected[i] != '\0'; ++i)
        if (i >= text.size() || platform::ToLowerAscii(text[i]) != expected[i]) return false;
    return i == text.size();
}

}  // namespace

bool DeclaresUtf8Encoding(const std::string& documentText) {
    std::size_t at = 0;
    while (at < documentText.size() && IsSpace(documentText[at])) ++at;
    // When fewer than five bytes remain, compare sees a shorter substring and returns nonzero, so
    // a short or empty text fails here.
    if (documentText.compare(at, 5, "<?xml") != 0) return false;
    at += 5;
    // "<?xml-stylesheet" and the like are processing instructions, not the declaration.
    if (at >= documentText.size() || !IsSpace(documentText[at])) return false;
    const std::size_t end = documentText.find("?>", at);
    if (end == std::string::npos) return false;
    const std::string declaration = documentText.substr(at, end - at);

    std::size_t name = declaration.find("encoding");
    // A match that does not follow white space, as inside "xencoding", is passed over. The
    // declaration always starts with the white space checked above, so a match is never at 0.
    while (name != std::string::npos && !IsSpace(declaration[name - 1]))
        name = declaration.find("encoding", name + 1);
    if (name == std::string::npos) return false;
    std::size_t i = name + 8;
    while (i < declaration.size() && IsSpace(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') return false;
    ++i;
    while (i < declaration.size() && IsSpace(declaration[i])) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return false;
    // Only the quote that opened the value closes it: encoding='UTF-8' yields "UTF-8", which then
    // matches "utf-8" regardless of case.
    const std::size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string::npos) return false;
    return EqualsNoCase(declaration.substr(i + 1, close - i - 1), "utf-8");
}
