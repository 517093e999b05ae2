// Where an entry is written: the target path below a folder, and which names may be written.
#include "platform/PathText.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipPathComponent.h"

namespace {

// An entry's name is no path with a root: every trailing separator is a folder entry's mark.
std::string WithoutFolderMark(const std::string& name) {
    const std::size_t last = name.find_last_not_of("\\/");
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

}  // namespace

std::string CZipArchive::EntryRelativePath(const std::string& entryName, bool fullPath,
                                           const std::string& newName) const {
    const std::string name = WithoutFolderMark(newName.empty() ? entryName : newName);
    CZipPathComponent parts(name);
    if (!fullPath) return parts.GetFileName();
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
    while (start < name.size() && platform::IsPathSeparator(name[start])) ++start;
    return CZipPathComponent::StaysInsideFolder(name.substr(start));
}

std::string CZipArchive::BuildTargetPath(const std::string& entryName,
                                         const std::string& targetFolder, bool fullPath,
                                         const std::string& newName) const {
    if ((newName.empty() ? entryName : newName).empty()) return targetFolder;
    const std::string relativePath = EntryRelativePath(entryName, fullPath, newName);
    return targetFolder.empty() ? relativePath : platform::JoinPath(targetFolder, relativePath);
}
