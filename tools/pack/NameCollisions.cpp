// Finding names that only Windows takes for one, for a warning before the package is shipped.
#include "tools/pack/NameCollisions.h"

#include <map>

#include "tools/common/WindowsNameCase.h"

namespace sfxpack {

std::vector<std::string> NameCollisionWarnings(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> warnings;
    std::map<std::string, std::string> spellingOfKey;  // the first spelling met of each key
    auto meet = [&](const std::string& path) {
        const auto [found, first] = spellingOfKey.emplace(WindowsNameKey(path), path);
        if (!first && found->second != path) {
            warnings.push_back("\"" + found->second + "\" and \"" + path +
                               "\" name one file on Windows, where the later one's content is "
                               "what the program finds");
            found->second = path;  // one warning per new spelling
        }
    };
    for (const SourceEntry& entry : entries) {
        const std::string name = entry.isFolder && !entry.name.empty()
                                     ? entry.name.substr(0, entry.name.size() - 1)
                                     : entry.name;
        // Every folder on the way, then the entry itself.
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            meet(name.substr(0, slash));
        meet(name);
    }
    return warnings;
}

}  // namespace sfxpack
