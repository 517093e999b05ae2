// Folders on the way to an entry's file.
#include "zip/archive/ZipFolder.h"

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "zip/archive/ZipPathComponent.h"

namespace zipfolder {

bool ForceFolder(const std::string& path) {
    const std::string folder = platform::TrimTrailingSeparators(path);
    const std::string parent = CZipPathComponent(folder).GetFolderPath();
    if (parent == folder || FileExists(folder) == -1) return true;
    if (!ForceFolder(parent)) return false;
    return platform::MakeFolder(folder);
}

int FileExists(const std::string& path) {
    // Attributes, not a visit: the current folder belongs to the whole process, and other
    // threads may be resolving relative paths against it.
    const std::uint32_t attributes = platform::ReadAttributes(path);
    if (attributes == platform::kInvalidAttributes) return 0;
    return (attributes & platform::kAttributeDirectory) ? -1 : 1;
}

}  // namespace zipfolder
