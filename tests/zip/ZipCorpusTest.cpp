// Third-party archives of the corpus: each opens or fails as its manifest row says, and no
// entry is written outside its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "ZipTestSupport.h"

using testsupport::ScratchFolder;
namespace fs = std::filesystem;

namespace {

struct ManifestRow {
    std::string file;      // source/file
    std::string expected;  // the manifest's expected column
};

std::vector<ManifestRow> ReadManifest() {
    std::istringstream lines(
        testsupport::ReadWholeFile(testsupport::CorpusPath("zip/MANIFEST.tsv")));
    std::vector<ManifestRow> rows;
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) columns.push_back(field);
        if (columns.size() >= 5) rows.push_back({columns[0] + "/" + columns[1], columns[4]});
    }
    return rows;
}

// The manifest names entries with "/"; the reader hands them back with "\".
std::string ManifestName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// Windows refuses these bytes in file names; such an entry fails there with a file exception.
bool WindowsRefusesName(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::string("<>\"|?*").find(static_cast<char>(c)) != std::string::npos)
            return true;
    return false;
}

// Names the reader refuses (cause 117): a way out, a NUL inside, or a Windows device name.
bool RefusedName(const std::string& name) {
    static const std::regex device(R"((^|[\\/])(con|prn|aux|nul|com[1-9]|lpt[1-9]) *(\.|$|[\\/]))",
                                   std::regex::icase);
    return name.find(':') != std::string::npos || name.find("..") != std::string::npos ||
           name.find('\0') != std::string::npos || std::regex_search(name, device);
}

// The entry's outcome in a fresh archive object, so that one failure does not block the next.
int ExtractOne(const std::string& path, std::uint16_t index, const std::string& password,
               const std::string& folder, bool& returned) {
    CZipArchive archive;
    archive.OpenArchive(path);
    archive.SetArchivePassword(password.empty() ? nullptr : password.c_str());
    returned = false;
    int cause = ziptest::CauseOf([&] { returned = archive.ExtractEntry(index, folder); });
    archive.CloseArchive(CZipArchive::afterException);
    return cause;
}

}  // namespace

TEST(ZipCorpusTest, EveryArchiveBehavesAsItsManifestSays) {
    const std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_GT(rows.size(), 150u);
    const std::regex openFails(R"(^open-fails \(.*?(?:\[(\d+)\])?\)$)");
    const std::regex entryCount(R"(\((\d+) entr)");
    const std::regex password(R"(password '([^']*)')");
    const std::regex failing(R"(([^;(]+?): [^;]*?\[(\d+)\])");
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.file + ": " + row.expected);
        const std::string path = testsupport::CorpusPath("zip/" + row.file);
        std::smatch match;
        if (std::regex_match(row.expected, match, openFails)) {
            CZipArchive archive;
            int cause = ziptest::CauseOf([&] { archive.OpenArchive(path); });
            if (match[1].matched)
                EXPECT_EQ(cause, std::stoi(match[1].str()));
            else
                EXPECT_NE(cause, 0);
            continue;
        }
        ASSERT_TRUE(std::regex_search(row.expected, match, entryCount));
        const int entries = std::stoi(match[1].str());
        const std::string pass =
            std::regex_search(row.expected, match, password) ? match[1].str() : std::string();
        std::map<std::string, int> failures;  // entry name -> cause
        if (row.expected.rfind("entry-fails(", 0) == 0) {
            std::string list = row.expected.substr(12, row.expected.find(") (") - 12);
            for (std::sregex_iterator it(list.begin(), list.end(), failing), end; it != end; ++it)
                failures[std::regex_replace((*it)[1].str(), std::regex("^ +"), "")] =
                    std::stoi((*it)[2].str());
            ASSERT_FALSE(failures.empty());
        }

        CZipArchive archive;
        ASSERT_EQ(ziptest::CauseOf([&] { archive.OpenArchive(path); }), 0);
        ASSERT_EQ(archive.GetEntryCount(), entries);
        CZipFileHeader header;
        for (std::uint16_t i = 0; i < archive.GetEntryCount(); ++i) {
            ASSERT_TRUE(archive.GetEntryInfo(header, i));
            const std::string name = ManifestName(header.GetEntryName());
            SCOPED_TRACE("entry " + name);
            ScratchFolder scratch;
            const std::string target = scratch / "out";
            bool returned = false;
            int cause = ExtractOne(path, i, pass, target, returned);
            if (RefusedName(name) && cause == CZipException::pathOutsideTarget) continue;
            if (cause == -1 && kOnWindows && WindowsRefusesName(name)) continue;
            auto failure = failures.find(name);
            if (failure != failures.end()) {
                EXPECT_EQ(cause, failure->second);
            } else {
                EXPECT_EQ(cause, 0);
                EXPECT_TRUE(returned);
            }
            // Whatever happened, nothing appeared beside the target folder.
            for (const auto& item : fs::directory_iterator(fs::u8path(scratch.Path())))
                EXPECT_EQ(item.path().filename(), "out");
        }
    }
}
