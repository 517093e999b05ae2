// The configuration keys of a package: lookups with their defaults, and the password derivation.
#include "package/PackageConfig.h"

#include <climits>

#include "package/PasswordDigest.h"
#include "platform/Unicode.h"
#include "xml/XmlDeclaration.h"

// Example: "  -12abc" gives -12, "abc" gives 0, and "+7" gives 7; the skipped white space is ' '
// and '\t' through '\r'.
int AtoiLike(const std::string& text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate negatively so that INT_MIN fits; clamp where the runtime's strtol would.
    long long value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Reading stops once the magnitude passes INT_MAX + 1, so long long cannot overflow:
        // "-2147483648" gives INT_MIN, while "99999999999" is clamped to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Both flags are set on every call, so a later Load replaces the outcome of an earlier one.
bool CPackageConfig::Load(const std::string& blockText) {
    wellFormed = reader.SetDocument(blockText);
    loaded = wellFormed && reader.FindMainElement(kConfigurationRoot);
    return loaded;
}

// Before a successful Load nothing is found, and value is left as it was.
bool CPackageConfig::FindText(const char* key, std::string& value) {
    if (!loaded) return false;
    reader.ResetChildPosition();
    if (!reader.FindChildElement(key)) return false;
    value = reader.GetChildText();
    return true;
}

bool CPackageConfig::FindNumber(const char* key, int& value) {
    std::string text;
    if (!FindText(key, text)) return false;
    value = AtoiLike(text);
    return true;
}

int ReadProgressSetting(const std::string& blockText) {
    CPackageConfig config;
    int value = kDefaultProgressSetting;
    // An absent Prog keeps 1; a Prog that is not a number, such as "abc", reads as 0 and so hides
    // the popup.
    if (config.Load(blockText)) config.FindNumber(configkey::kProg, value);
    return value;
}

RunSettings ReadRunSettings(const std::string& blockText) {
    RunSettings settings;
    CPackageConfig config;
    if (!config.Load(blockText)) {
        // A package whose block cannot be read would otherwise run nothing and report success.
        settings.damaged = !blockText.empty() && !config.IsWellFormed();
        return settings;
    }
    // Run and Title are first found as decoded text and only then converted, because the
    // conversion needs the whole block's prolog as well as the value.
    config.FindText(configkey::kRun, settings.run);
    config.FindText(configkey::kTitle, settings.title);
    settings.run = BlockTextToUtf8(blockText, settings.run);
    settings.title = BlockTextToUtf8(blockText, settings.title);
    config.FindNumber(configkey::kUsePassword, settings.usePassword);
    settings.hasPackageId = config.FindText(configkey::kPackageId, settings.packageId);
    if (settings.hasPackageId) settings.archivePassword = ArchivePasswordOf(settings.packageId);
    std::string wait;
    // Wait and Cache match only exactly, so "All" or "USER" leave their flags false.
    settings.waitForAll = config.FindText(configkey::kWait, wait) && wait == kWaitForAll;
    std::string cache;
    settings.cacheForUser = config.FindText(configkey::kCache, cache) && cache == kCacheForUser;
    return settings;
}

std::string BlockTextToUtf8(const std::string& blockText, const std::string& decoded) {
    // Malformed UTF-8 in a block declared UTF-8 (a byte from a character reference) becomes U+FFFD.
    if (DeclaresUtf8Encoding(blockText))
        return platform::Utf16ToUtf8(platform::Utf8ToUtf16(decoded));
    return platform::AnsiToUtf8(decoded);
}

std::string ArchivePasswordOf(const std::string& packageId) {
    // std::string::data() is never null, so a pid that is present but empty still yields the
    // digest of zero bytes.
    return DigestTextToHex(packageId.data(), packageId.size());
}
