// Where an entry is written: the target path, and creating the folders on the way to it.
#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipPathComponent.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops trailing separators (UTF-8: no byte of a longer character equals one).
std::string TrimTrailingSeparators(const std::string& text) {
    std::size_t keep = text.size();
    while (keep > 0 && IsSeparator(text[keep - 1])) --keep;
    return text.substr(0, keep);
}

}  // namespace

std::string CZipArchive::EntryRelativePath(const std::string& entryName, bool fullPath,
                                           const std::string& newName) const {
    const std::string name = TrimTrailingSeparators(newName.empty() ? entryName : newName);
    CZipPathComponent parts(name);
    if (!fullPath) return rootPath + parts.GetFileName();
    return removeDriveLetter ? parts.GetPathWithoutDrive() : name;
}

bool CZipArchive::StaysInsideTarget(const std::string& entryName, bool fullPath,
                                    const std::string& newName) const {
    if (!CZipPathComponent::StaysInsideFolder(EntryRelativePath(entryName, fullPath, newName)))
        return false;
    if (!fullPath) return true;
    // Splitting drops a name's last dot, which turns ".." into "."; the name is judged as given
    // too, without the prefix, drive and root that the target path drops.
    const std::string name = newName.empty() ? entryName : newName;
    const CZipPathComponent parts(name);
    std::size_t start = parts.GetFilePrefix().size() + parts.GetFileDrive().size();
    while (start < name.size() && IsSeparator(name[start])) ++start;
    return CZipPathComponent::StaysInsideFolder(name.substr(start));
}

std::string CZipArchive::BuildTargetPath(const std::string& entryName,
                                         const std::string& targetFolder, bool fullPath,
                                         const std::string& newName) const {
    std::string result = targetFolder;
    if ((newName.empty() ? entryName : newName).empty()) return result;
    if (!result.empty()) result = TrimTrailingSeparators(result) + '\\';
    return result + EntryRelativePath(entryName, fullPath, newName);
}

bool CZipArchive::ForceFolder(const std::string& path) {
    const std::string folder = TrimTrailingSeparators(path);
    const std::string parent = CZipPathComponent(folder).GetFolderPath();
    if (parent == folder || FileExists(folder) == -1) return true;
    if (!ForceFolder(parent)) return false;
    return platform::MakeFolder(folder);
}

int CZipArchive::FileExists(const std::string& path) {
    // Attributes, not a visit: the current folder belongs to the whole process, and other
    // threads may be resolving relative paths against it.
    const std::uint32_t attributes = platform::ReadAttributes(path);
    if (attributes == platform::kInvalidAttributes) return 0;
    return (attributes & platform::kAttributeDirectory) ? -1 : 1;
}
