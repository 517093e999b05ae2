// Helpers of the hostile-input tests: the fixtures, and what a folder holds after a run.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "common/TestSupport.h"

namespace hostiletest {

inline std::string Fixture(const std::string& name) {
    return testsupport::Join(testsupport::FixturePath("hostile"), name);
}

// Every file and folder below folder, as relative paths with '/' between their components.
inline std::set<std::string> TreeOf(const std::string& folder) {
    namespace fs = std::filesystem;
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fs::u8path(folder), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.insert(fs::relative(it->path(), fs::u8path(folder)).generic_u8string());
    return found;
}

// Files a hostile name could reach when a reader honoured it as an absolute or drive path.
inline std::set<std::string> AbsoluteTargets() {
#ifdef _WIN32
    return {"C:\\drive-x.txt_", "C:\\tmp\\abs-x.txt_", "C:\\rootfile.txt__", "Z:\\tmp\\abs-x.txt_"};
#else
    return {"/tmp/abs-x.txt_", "/rootfile.txt__"};
#endif
}

}  // namespace hostiletest
