// sfxpack --version: the release and commit this sfxpack was built from, and the launcher image
// that create takes without --stub, with what that image declares.
#include "tools/cli/VersionReport.h"

#include "BuildVersion.h"
#include "platform/Exception.h"
#include "tools/pack/DeflateEncoder.h"
#include "tools/pack/LauncherImages.h"
#include "tools/pack/PackingLevel.h"

namespace sfxpack {

std::string VersionReport() {
    std::string report = std::string("sfxpack ") + SFX_VERSION + " (commit " + SFX_COMMIT + ")\n";
    try {
        std::string image = FindLauncherImage(kDefaultLauncherImage);
        report +=
            "packs " + image + ": " + DescribeLauncherIdentity(ReadLauncherIdentity(image)) + "\n";
    } catch (const CException& error) {
        report += "packs nothing without --stub: " + error.GetErrorMessage() + "\n";
    }
    report += "create --level:";
    for (int level = kStoreLevel; level <= kSmallestLevel; ++level)
        report += std::string(level == kStoreLevel ? " " : ", ") + std::to_string(level) + " " +
                  DeflateEncoder::Describe(level) + (level == kDefaultLevel ? " (default)" : "");
    return report + "\n";
}

}  // namespace sfxpack
