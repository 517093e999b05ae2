// What a launcher image can read beyond the oldest packages, as the image itself declares it.
#pragma once

// The tokens of the package features this tree's launcher reads. The resource script writes them
// into every launcher image behind the tag, so both stay plain string macros: the image then
// holds "sfx-launcher-image version=1.0.0 features=utf8-names,...;".
#define SFX_LAUNCHER_FEATURES "utf8-names,utf8-text,wait-all,cache,cache-sha256,compact"
#define SFX_LAUNCHER_IDENTITY_TAG "sfx-launcher-image version="

#ifndef RC_INVOKED
#include <string>
#include <vector>

// A feature of a package that a launcher must know to run it as packed.
enum class LauncherFeature {
    Utf8Names,    // entry names beyond ASCII, marked UTF-8 (general purpose bit 11)
    Utf8Text,     // a Title or Run beyond ASCII, in a block whose prolog declares UTF-8
    WaitAll,      // Wait set to "all"
    Cache,        // Cache set to "user": extracted once into the per-user cache
    CacheSha256,  // every file entry's SHA-256 in the central directory, checked when cached
    Compact,      // entries compressed with Zstandard in solid groups (method 93)
};

// The word the image declares for a feature, and what a person reads for it.
const char* FeatureToken(LauncherFeature feature);
const char* FeatureDescription(LauncherFeature feature);

// What an image declares. An image without the declaration (made before images carried it)
// reads none of the features.
struct LauncherIdentity {
    bool declared = false;
    std::string version;
    std::vector<std::string> featureTokens;

    bool Reads(LauncherFeature feature) const;
};

// Finds the first well-formed declaration in an image's bytes.
LauncherIdentity FindLauncherIdentity(const std::string& imageBytes);
#endif
