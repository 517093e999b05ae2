// Helpers of the archive reader's tests: fixture paths, the cause an action raises, tree checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/TestSupport.h"
#include "zip/ZipArchive.h"
#include "zip/ZipException.h"

namespace ziptest {

inline std::string Fixture(const std::string& name) {
    return testsupport::FixturePath(
        std::string("zip") + static_cast<char>(std::filesystem::path::preferred_separator) + name);
}

// Info-ZIP unzip's extraction of an archive.
inline std::string Reference(const std::string& archiveTitle) {
    return (std::filesystem::u8path(Fixture("ref")) / archiveTitle).string();
}

// A password that the encrypted fixtures of this build refuse at hello.txt's check byte.
inline std::string WrongPassword() {
    return testsupport::ReadWholeFile(Fixture("wrong-password.txt"));
}

// The cause of the CZipException an action raises; 0 when it raises none. A CFileException
// counts as -1.
inline int CauseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CZipException& error) {
        return error.cause;
    } catch (const CFileException&) {
        return -1;
    }
    return 0;
}

// A file under a folder, for reading it back through the standard library.
inline std::filesystem::path Under(const std::string& folder, const std::string& relative) {
    return std::filesystem::u8path(folder) / std::filesystem::u8path(relative);
}

// Extracts every entry of an open archive below folder; false when any entry reports false.
inline bool ExtractAll(CZipArchive& archive, const std::string& folder,
                       const char* password = nullptr) {
    bool all = true;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
        EXPECT_TRUE(archive.SetArchivePassword(password));
        all = archive.ExtractEntry(i, folder, true, {}, 65536) && all;
    }
    return all;
}

// Every file and folder of the reference tree exists below folder with the same bytes.
inline void ExpectSameTree(const std::string& referenceFolder, const std::string& folder) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(fs::u8path(referenceFolder))) {
        fs::path relative = fs::relative(item.path(), fs::u8path(referenceFolder));
        fs::path ours = fs::u8path(folder) / relative;
        if (item.is_directory()) {
            EXPECT_TRUE(fs::is_directory(ours)) << ours;
            continue;
        }
        ++files;
        ASSERT_TRUE(fs::is_regular_file(ours)) << ours;
        EXPECT_TRUE(testsupport::ReadWholeFile(item.path().string()) ==
                    testsupport::ReadWholeFile(ours.string()))
            << "content differs: " << relative;
    }
    EXPECT_GT(files, 0) << "empty reference " << referenceFolder;
}

}  // namespace ziptest
