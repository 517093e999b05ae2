// Reading a launcher image's declaration of its version and the package features it reads.
#include "package/LauncherFeatures.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kFeaturesKey[] = " features=";
constexpr char kDeclarationEnd = ';';
// A declaration longer than this is not one (the search goes on behind it).
constexpr std::size_t kMaxDeclarationBytes = 512;

// Space, '=' and ';' are not among these characters, so the version cannot hold the key and
// neither part can hold the terminator.
bool IsDeclarationCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '+' || c == ',';
}

// Empty pieces are dropped: "utf8-names,,cache," gives two tokens, and an empty list gives none.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// The declaration whose tag starts at tagOffset, or an undeclared identity when the bytes behind
// the tag are not "VERSION features=TOKEN,...;".
LauncherIdentity ParseDeclaration(const std::string& bytes, std::size_t tagOffset) {
    std::size_t start = tagOffset + std::strlen(SFX_LAUNCHER_IDENTITY_TAG);
    std::size_t limit = std::min(bytes.size(), start + kMaxDeclarationBytes);
    std::size_t end = bytes.find(kDeclarationEnd, start);
    // The terminator must come within 512 bytes of the tag's end; a ';' further on, or none at
    // all, rejects this tag.
    if (end == std::string::npos || end >= limit) return {};
    // Example: "...version=1.0.0 features=utf8-names,cache;" gives the text "1.0.0
    // features=utf8-names,cache", the version "1.0.0" and the tokens utf8-names and cache.
    std::string text = bytes.substr(start, end - start);
    std::size_t featuresAt = text.find(kFeaturesKey);
    // A key found at offset 0 would leave an empty version, which is rejected like a missing key.
    if (featuresAt == std::string::npos || featuresAt == 0) return {};
    std::string version = text.substr(0, featuresAt);
    std::string features = text.substr(featuresAt + std::strlen(kFeaturesKey));
    bool wellFormed = std::all_of(version.begin(), version.end(), IsDeclarationCharacter) &&
                      std::all_of(features.begin(), features.end(), IsDeclarationCharacter);
    if (!wellFormed) return {};
    LauncherIdentity identity;
    identity.declared = true;
    identity.version = version;
    identity.featureTokens = SplitAtCommas(features);
    return identity;
}

}  // namespace

const char* FeatureToken(LauncherFeature feature) {
    switch (feature) {
        case LauncherFeature::Utf8Names:
            return "utf8-names";
        case LauncherFeature::Utf8Text:
            return "utf8-text";
        case LauncherFeature::WaitAll:
            return "wait-all";
        case LauncherFeature::Cache:
            return "cache";
        case LauncherFeature::CacheSha256:
            return "cache-sha256";
        case LauncherFeature::Compact:
            return "compact";
    }
    // Reached only for a value outside the enumerators; SplitAtCommas never yields an empty token,
    // so Reads is false for such a value.
    return "";
}

const char* FeatureDescription(LauncherFeature feature) {
    switch (feature) {
        case LauncherFeature::Utf8Names:
            return "UTF-8 entry names (a file or folder name beyond ASCII)";
        case LauncherFeature::Utf8Text:
            return "a UTF-8 Title or Run (text beyond ASCII)";
        case LauncherFeature::WaitAll:
            return "Wait for all processes (--wait-all)";
        case LauncherFeature::Cache:
            return "the extract-once cache (--cache)";
        case LauncherFeature::CacheSha256:
            return "the cache's entry digests (--cache)";
        case LauncherFeature::Compact:
            return "compact entries (--compact: Zstandard in solid groups)";
    }
    return "";
}

// Tokens are compared whole, so a declared "cache-sha256" does not make Reads(Cache) true.
bool LauncherIdentity::Reads(LauncherFeature feature) const {
    return std::find(featureTokens.begin(), featureTokens.end(), FeatureToken(feature)) !=
           featureTokens.end();
}

LauncherIdentity FindLauncherIdentity(const std::string& imageBytes) {
    const std::string tag = SFX_LAUNCHER_IDENTITY_TAG;
    // After a tag whose bytes do not parse, the search resumes one byte further on, so a later
    // well-formed declaration is still found; if none parses, the identity is undeclared.
    for (std::size_t at = imageBytes.find(tag); at != std::string::npos;
         at = imageBytes.find(tag, at + 1)) {
        LauncherIdentity identity = ParseDeclaration(imageBytes, at);
        if (identity.declared) return identity;
    }
    return {};
}
