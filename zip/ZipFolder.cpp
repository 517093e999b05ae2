// Folders on the way to an entry's file.
#include "zip/ZipFolder.h"

#include "platform/FileSystem.h"
#include "zip/ZipPathComponent.h"

namespace zipfolder {

std::string TrimTrailingSeparators(const std::string& text) {
    std::size_t keep = text.size();
    while (keep > 0 && (text[keep - 1] == '\\' || text[keep - 1] == '/')) --keep;
    return text.substr(0, keep);
}

bool ForceFolder(const std::string& path) {
    const std::string folder = TrimTrailingSeparators(path);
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
