// Fuzz target: the archive reader opens any file, lists it and extracts every entry, with and
// without a password; nothing may appear outside the extraction folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/FuzzScratch.h"
#include "zip/archive/ZipArchive.h"
#include "zip/engine/ZipScheduler.h"

namespace {

namespace fs = std::filesystem;

// The extraction folder sits two levels below the scratch folder, so that names climbing out of
// it land where the check below sees them. Every target path begins with the folder, so ".."
// components are the only way out.
fs::path ExtractionFolder(const fuzzscratch::Folder& scratch) {
    return scratch.Path() / "a" / "out";
}

void ExtractEverything(CZipArchive& archive, const fs::path& folder, const char* password) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    CZipScheduler scheduler(archive);
    for (std::uint16_t index = 0; index < archive.GetEntryCount(); ++index) {
        try {
            archive.SetArchivePassword(password);
            scheduler.ExtractEntry(index, folder.string(), true, {}, 4096);
        } catch (const CException&) {
            // Refusing a hostile entry is the expected outcome; the next one is tried.
        }
        try {
            archive.CloseEntry({}, true);
        } catch (const CException&) {
        }
    }
}

// Everything in the scratch folder is the input file, the folder "a" and what lies below out/.
void CheckNothingOutside(const fuzzscratch::Folder& scratch) {
    for (const auto& item : fs::directory_iterator(scratch.Path())) {
        const std::string name = item.path().filename().string();
        if (name != "archive.zip" && name != "a") std::abort();
    }
    for (const auto& item : fs::directory_iterator(scratch.Path() / "a"))
        if (item.path().filename() != "out") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzscratch::Folder scratch;
    const std::string path = scratch.File("archive.zip");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const fs::path folder = ExtractionFolder(scratch);
    CZipArchive archive;
    try {
        archive.OpenArchive(path, CZipArchive::ModeOpenReadOnly, 0);
    } catch (const CException&) {
        return 0;
    }
    ExtractEverything(archive, folder, nullptr);
    ExtractEverything(archive, folder, "fuzz");
    try {
        archive.CloseArchive(CZipArchive::afterNothing, false);
    } catch (const CException&) {
        archive.CloseArchive(CZipArchive::afterException, false);
    }
    CheckNothingOutside(scratch);
    return 0;
}
