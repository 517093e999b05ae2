// Where an entry is written: the target path below a folder, and which names may be written.
#include "zip/ZipArchive.h"
#include "zip/ZipFolder.h"
#include "zip/ZipPathComponent.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string CZipArchive::EntryRelativePath(const std::string& entryName, bool fullPath,
                                           const std::string& newName) const {
    const std::string name =
        zipfolder::TrimTrailingSeparators(newName.empty() ? entryName : newName);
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
    while (start < name.size() && IsSeparator(name[start])) ++start;
    return CZipPathComponent::StaysInsideFolder(name.substr(start));
}

std::string CZipArchive::BuildTargetPath(const std::string& entryName,
                                         const std::string& targetFolder, bool fullPath,
                                         const std::string& newName) const {
    std::string result = targetFolder;
    if ((newName.empty() ? entryName : newName).empty()) return result;
    if (!result.empty()) result = zipfolder::TrimTrailingSeparators(result) + '\\';
    return result + EntryRelativePath(entryName, fullPath, newName);
}
