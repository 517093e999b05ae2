// The resource part of sfxpack inspect: the image in front of the data segment, read back.
#include "tools/read/ResourceSummary.h"

#include "tools/common/FileBytes.h"
#include "tools/common/PackageLayout.h"
#include "tools/pe/IconResources.h"
#include "tools/pe/ManifestResource.h"
#include "tools/pe/PeImage.h"
#include "tools/pe/VersionResource.h"

namespace sfxpack {

// A CException anywhere in the reading stops it, keeping what was already found and storing the
// message in error.
ResourceSummary ReadResourceSummary(const std::string& packagePath) {
    ResourceSummary summary;
    try {
        // Only the bytes before kLastMarkerOffset are treated as the launcher image.
        const std::string head = ReadFileBytes(packagePath, kLastMarkerOffset);
        const ResourceTable table = PeImage(head, "the launcher image").ReadResources();
        summary.iconSizes = IconGroupSizes(table, kMainIconGroup);
        // FindFirst takes the first version resource of any name; a missing version or manifest
        // resource leaves its field empty.
        if (const Resource* version = table.FindFirst(resource_type::kVersion))
            summary.versionStrings = ParseVersionResource(version->data).strings;
        if (const Resource* manifest = table.FindFirst(resource_type::kManifest))
            summary.executionLevel = ManifestExecutionLevel(manifest->data);
    } catch (const CException& failure) {
        summary.error = failure.GetErrorMessage();
    }
    return summary;
}

}  // namespace sfxpack
