// A package is refused rather than made when its launcher would misread it: an older launcher
// shows UTF-8 names and text as ANSI garbage and ignores Wait.
#include "tools/pack/StubFeatures.h"

#include <algorithm>

#include "tools/common/ToolException.h"
#include "tools/pack/LauncherImages.h"

namespace sfxpack {

namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::vector<LauncherFeature> FeaturesNeeded(const PackageSettings& settings,
                                            const std::vector<SourceEntry>& entries, bool compact) {
    std::vector<LauncherFeature> needed;
    bool asciiNames = std::all_of(entries.begin(), entries.end(),
                                  [](const SourceEntry& entry) { return IsAscii(entry.name); });
    if (!asciiNames) needed.push_back(LauncherFeature::Utf8Names);
    if (!IsAscii(settings.title) || !IsAscii(settings.run))
        needed.push_back(LauncherFeature::Utf8Text);
    if (settings.waitForAll) needed.push_back(LauncherFeature::WaitAll);
    // A launcher that reads the cache but not the digests would trust a forged package's files.
    if (settings.cacheForUser) {
        needed.push_back(LauncherFeature::Cache);
        needed.push_back(LauncherFeature::CacheSha256);
    }
    if (compact) needed.push_back(LauncherFeature::Compact);
    return needed;
}

void CheckStubReads(const std::string& stubPath, const std::string& stubImage,
                    const std::vector<LauncherFeature>& needed) {
    if (needed.empty()) return;
    LauncherIdentity identity = FindLauncherIdentity(stubImage);
    for (LauncherFeature feature : needed) {
        if (identity.Reads(feature)) continue;
        throw CToolException("the launcher image " + stubPath + " cannot read " +
                             FeatureDescription(feature) + ", which this package needs; it is " +
                             DescribeLauncherIdentity(identity) +
                             ". Use a newer launcher image (leave out --stub to take the one "
                             "that came with sfxpack)");
    }
}

}  // namespace sfxpack
