// Helpers of the archive reader's tests: fixture paths, the cause an action raises, tree checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/TestSupport.h"
#include "zip/archive/ZipArchive.h"
#include "zip/archive/ZipException.h"
#include "zip/engine/ZipScheduler.h"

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

// Extracts every entry of an open archive below folder, later entries ahead as the launcher does;
// false when any entry reports false.
inline bool ExtractAll(CZipArchive& archive, const std::string& folder,
                       const char* password = nullptr) {
    bool all = true;
    CZipScheduler scheduler(archive);
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
        EXPECT_TRUE(archive.SetArchivePassword(password));
        all = scheduler.ExtractEntry(i, folder, true, {}, 65536) && all;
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

// A damaged copy of a fixture archive: the named entry's compressed size made larger by offset
// (in its central header, and in its local header unless a data descriptor carries the sizes),
// or a byte of its encrypted data changed at offset (after the 12-byte header).
enum class Where { compressedSize, data };
inline std::string DamagedCopy(const std::string& fixture, const std::string& entryName,
                               Where where, std::uint32_t offset, const std::string& folder) {
    std::string bytes = testsupport::ReadWholeFile(Fixture(fixture));
    CZipArchive archive;
    archive.OpenArchive(Fixture(fixture));
    CZipFileHeader header;
    for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i)
        if (archive.GetEntryInfo(header, i) && header.GetEntryName() == entryName) break;
    EXPECT_EQ(header.GetEntryName(), entryName);
    archive.CloseArchive();
    const auto read16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    if (where == Where::data) {
        const std::size_t local = header.localHeaderOffset;
        bytes[local + 30 + read16(local + 26) + read16(local + 28) + 12 + offset] ^= 0x5A;
    } else {
        // The central header whose name is the entry's (stored with "/").
        std::string stored = entryName;
        for (char& c : stored)
            if (c == '\\') c = '/';
        std::size_t at = bytes.find(std::string("PK\x01\x02", 4));
        while (at != std::string::npos && bytes.compare(at + 46, stored.size(), stored) != 0)
            at = bytes.find(std::string("PK\x01\x02", 4), at + 4);
        EXPECT_NE(at, std::string::npos);
        const std::uint32_t size = header.compressedSize + offset;
        const std::size_t local = header.localHeaderOffset;
        const bool descriptor = (read16(local + 6) & 0x8) != 0;
        for (int k = 0; k < 4; ++k) {
            bytes[at + 20 + k] = static_cast<char>(size >> (8 * k));
            if (!descriptor) bytes[local + 18 + k] = static_cast<char>(size >> (8 * k));
        }
    }
    const std::string copy = testsupport::Join(folder, "damaged.zip");
    testsupport::WriteWholeFile(copy, bytes);
    return copy;
}

}  // namespace ziptest
