// Helpers of the clean-up tests: folder trees written through the platform layer.
#include "CleanupTestSupport.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace cleanuptest {

// Makes each missing level in turn, so "a\\b\\c" creates root\\a, then root\\a\\b, then
// root\\a\\b\\c; levels already there are left alone.
void Tree::AddFolder(const std::string& relative) const {
    std::string path = root;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = relative.find('\\', start);
        // On the last pass slash is npos and substr takes the whole relative path.
        path = root + "\\" + relative.substr(0, slash);
        if (!platform::PathExists(path)) platform::MakeFolder(path);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

void Tree::AddFile(const std::string& relative, const std::string& bytes) const {
    std::size_t slash = relative.rfind('\\');
    // Parents are made first; a name without a backslash goes straight under root.
    if (slash != std::string::npos) AddFolder(relative.substr(0, slash));
    CFile file(*this / relative, CFile::modeCreate | CFile::modeWrite);
    // The size is narrowed to the 32-bit count CFile::Write takes.
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
}

bool Tree::Has(const std::string& relative) const { return platform::PathExists(*this / relative); }

}  // namespace cleanuptest
