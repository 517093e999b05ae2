// A launcher image's declaration of its version and features: found among other bytes, and
// ignored when it is not well formed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/LauncherFeatures.h"

namespace {

using namespace std::string_literals;

TEST(LauncherFeatures, DeclarationInImageBytes) {
    const std::string tag = SFX_LAUNCHER_IDENTITY_TAG;
    const struct {
        std::string bytes;
        bool declared;
        std::string version;
        std::vector<std::string> features;
    } cases[] = {
        // input | declared | version | features
        {"MZ\0\0"s + tag + "1.0.0 features=utf8-names,wait-all;\0rest"s,
         true,
         "1.0.0",
         {"utf8-names", "wait-all"}},
        {tag + "2.1.0-rc1 features=;", true, "2.1.0-rc1", {}},  // declares no feature
        {"MZ no declaration at all", false, "", {}},
        {tag + "1.0.0 features=utf8-names", false, "", {}},             // cut before its end
        {tag + "1.0.0;", false, "", {}},                                // no feature list
        {tag + " features=utf8-names;", false, "", {}},                 // no version
        {tag + "1.0 0 features=x;", false, "", {}},                     // space inside the version
        {tag + "1.0.0 features=a\0b;"s, false, "", {}},                 // a NUL inside the list
        {tag + std::string(600, 'x') + " features=a;", false, "", {}},  // far too long
        // a tag without a declaration (e.g. the search text itself) before the real one
        {tag + "\0\0"s + tag + "3.0.0 features=utf8-text;", true, "3.0.0", {"utf8-text"}},
    };
    for (const auto& c : cases) {
        LauncherIdentity identity = FindLauncherIdentity(c.bytes);
        EXPECT_EQ(identity.declared, c.declared) << c.bytes;
        EXPECT_EQ(identity.version, c.version) << c.bytes;
        EXPECT_EQ(identity.featureTokens, c.features) << c.bytes;
    }
}

TEST(LauncherFeatures, ReadsOnlyWhatItDeclares) {
    LauncherIdentity current =
        FindLauncherIdentity(SFX_LAUNCHER_IDENTITY_TAG "1.0.0 features=" SFX_LAUNCHER_FEATURES ";");
    LauncherIdentity namesOnly =
        FindLauncherIdentity(SFX_LAUNCHER_IDENTITY_TAG "0.9.0 features=utf8-names;");
    LauncherIdentity undeclared = FindLauncherIdentity("MZ");
    for (LauncherFeature feature :
         {LauncherFeature::Utf8Names, LauncherFeature::Utf8Text, LauncherFeature::WaitAll,
          LauncherFeature::Cache, LauncherFeature::CacheSha256}) {
        EXPECT_TRUE(current.Reads(feature)) << FeatureToken(feature);
        EXPECT_EQ(namesOnly.Reads(feature), feature == LauncherFeature::Utf8Names)
            << FeatureToken(feature);
        EXPECT_FALSE(undeclared.Reads(feature)) << FeatureToken(feature);
        EXPECT_STRNE(FeatureDescription(feature), "");
    }
}

}  // namespace
