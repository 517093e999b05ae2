// Writing the configuration block.
#include "tools/pack/ConfigBlock.h"

#include "package/PackageConfig.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

// The element name goes in unescaped and only the text is escaped, so a name "x" and the text
// "A&B" give "<x>A&amp;B</x>" followed by CR LF.
std::string Line(const std::string& name, const std::string& text) {
    return "<" + name + ">" + EscapeXmlText(text) + "</" + name + ">\r\n";
}

// Any byte from 0x80 up makes the text non-ASCII; an empty text counts as ASCII.
bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// Only these four characters are replaced; an apostrophe and every other byte, control characters
// included, are copied as they are.
std::string EscapeXmlText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string BuildConfigBlock(const PackageSettings& settings) {
    // The launcher reads a block in the ANSI code page unless its prolog declares UTF-8; ASCII
    // reads the same either way, so only other text needs the prolog.
    std::string block = IsAscii(settings.title) && IsAscii(settings.run)
                            ? std::string()
                            : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    block += "<" + std::string(kConfigurationRoot) + ">\r\n";
    // The message line is always written, with empty text.
    block += Line(configkey::kMessage, "");
    block += Line(configkey::kTitle, settings.title);
    block += Line(configkey::kRun, settings.run);
    // prog and usePw are written as decimal numbers.
    block += Line(configkey::kProg, std::to_string(settings.prog));
    block += Line(configkey::kUsePassword, std::to_string(settings.usePw));
    // The optional lines appear only when set, so a package without them has a shorter block.
    if (settings.pid) block += Line(configkey::kPackageId, *settings.pid);
    if (settings.waitForAll) block += Line(configkey::kWait, kWaitForAll);
    if (settings.cacheForUser) block += Line(configkey::kCache, kCacheForUser);
    block += "</" + std::string(kConfigurationRoot) + ">\r\n";
    // The limit counts bytes of the whole block, the prolog and the CR LF ends included, not
    // characters.
    if (block.size() > kMaxConfigBlockBytes)
        throw CToolException("the configuration block would be " + std::to_string(block.size()) +
                             " bytes, more than the " + std::to_string(kMaxConfigBlockBytes) +
                             " the launcher reads; shorten --title, --run or --pid");
    return block;
}

}  // namespace sfxpack
