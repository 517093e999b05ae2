// Finding the launcher images relative to sfxpack's own executable, and reading their declaration.
#include "tools/pack/LauncherImages.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "tools/common/ToolException.h"

namespace sfxpack {

namespace {

// Paths are shown as the system gave sfxpack its own: with "/" on POSIX, "\" on Windows.
char SeparatorOf(const std::string& path) {
    std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? platform::kPathSeparator : path[last];
}

// The folder part of a path, without the separator: "/opt/bin/sfxpack" gives "/opt/bin" and
// "/sfxpack" gives "", to which the caller adds the separator back.
std::string ParentFolder(const std::string& path) {
    std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? std::string(".") : path.substr(0, last);
}

}  // namespace

std::vector<std::string> LauncherImageFolders() {
    std::string self = platform::ModulePath();
    if (self.empty()) return {};
    const std::string separator(1, SeparatorOf(self));
    const std::string own = ParentFolder(self);
    std::vector<std::string> folders{own + separator};
    folders.push_back(ParentFolder(own) + separator + "share" + separator + "sfx-launcher" +
                      separator);
#ifdef SFX_BUILD_TREE_IMAGES
    folders.push_back(ParentFolder(ParentFolder(own)) + separator + "windows" + separator + "bin" +
                      separator);
#endif
    return folders;
}

std::string FindLauncherImage(const std::string& fileName) {
    std::string searched;
    for (const std::string& folder : LauncherImageFolders()) {
        if (platform::PathExists(folder + fileName)) return folder + fileName;
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    throw CToolException(
        "no launcher image " + fileName + " beside sfxpack (searched " +
        (searched.empty() ? std::string("nothing: sfxpack's own path is unknown") : searched) +
        "); give one with --stub LAUNCHER.exe");
}

LauncherIdentity ReadLauncherIdentity(const std::string& imagePath) {
    CFile image(imagePath, CFile::modeRead | CFile::shareDenyWrite);
    std::string bytes(static_cast<std::size_t>(image.GetLength()), '\0');
    bytes.resize(image.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return FindLauncherIdentity(bytes);
}

std::string DescribeLauncherIdentity(const LauncherIdentity& identity) {
    if (!identity.declared)
        return "an image without a version declaration (the oldest kind: it reads none of the "
               "optional features)";
    std::string features;
    for (const std::string& token : identity.featureTokens)
        features += (features.empty() ? "" : ", ") + token;
    return "sfx-launcher " + identity.version + " (reads " +
           (features.empty() ? std::string("no optional features") : features) + ")";
}

}  // namespace sfxpack
