// Where sfxpack finds the launcher images that came with it, and what an image declares.
#pragma once

#include <string>
#include <vector>

#include "package/LauncherFeatures.h"

namespace sfxpack {

// The launcher image create uses without --stub.
constexpr char kDefaultLauncherImage[] = "launcher.exe";
constexpr char kConsoleLauncherImage[] = "launcher-console.exe";

// The folders searched for the images, in order, each ending with its separator, all found from
// sfxpack's own path: its own folder (an unpacked release, a Windows build tree),
// ../share/sfx-launcher (cmake --install), and in a development build the sibling Windows build
// tree (build/native/bin -> build/windows/bin).
std::vector<std::string> LauncherImageFolders();

// The first of the folders that holds fileName. Throws CToolException naming the folders searched.
std::string FindLauncherImage(const std::string& fileName);

// What the image at path declares. Throws CFileException when it cannot be read.
LauncherIdentity ReadLauncherIdentity(const std::string& imagePath);

// "sfx-launcher 1.0.0 (utf8-names, ...)" or a note that the image declares nothing.
std::string DescribeLauncherIdentity(const LauncherIdentity& identity);

}  // namespace sfxpack
