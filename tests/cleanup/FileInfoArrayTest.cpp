// Folder listing into ordered records, on real folder trees.
#include <gtest/gtest.h>

#include <algorithm>

#include "CleanupTestSupport.h"
#include "cleanup/CleanupUtilities.h"
#include "cleanup/FileInfoArray.h"

using cleanuptest::Tree;

namespace {

// Only path and size are set, so each case controls exactly the keys that the order modes compare.
// Every other field keeps its default.
CFileInfo Record(const std::string& path, std::uint64_t size) {
    CFileInfo record;
    record.path = path;
    record.size = size;
    return record;
}

// The paths of a listing relative to a root, in list order.
std::vector<std::string> RelativePaths(const CFileInfoArray& files, const std::string& root) {
    // Drops the root and the one separator after it. For example, root "X:\r" and path
    // "X:\r\a\x.txt" give "a\x.txt". Every listed path is assumed to start with the root.
    std::vector<std::string> paths;
    for (const CFileInfo& record : files) paths.push_back(record.path.substr(root.size() + 1));
    return paths;
}

}  // namespace

// Each case inserts into a fresh array in sequence and checks the final order and the index each
// insertion returned. Modes 0, 1 and 7 append in arrival order. Mode 2 sorts by ascending size, 3
// by descending size, 4 by ascending path and 5 by descending path. Trace for mode 5: "b" goes to
// 0; "a" goes after "b", at 1; "c" goes before both, at 0.
TEST(InsertOrderedTest, EveryOrderMode) {
    struct Case {
        int order;
        std::vector<std::pair<std::string, std::uint64_t>> inserted;
        std::vector<std::string> expected;  // paths in list order
        std::vector<int> indexes;           // what each insertion returned
    } cases[] = {
        {0, {{"b", 1}, {"a", 2}, {"c", 3}}, {"b", "a", "c"}, {0, 1, 2}},
        {1, {{"b", 1}, {"a", 2}}, {"b", "a"}, {0, 1}},
        {7, {{"b", 1}, {"a", 2}}, {"b", "a"}, {0, 1}},
        {4, {{"b", 0}, {"a", 0}, {"c", 0}}, {"a", "b", "c"}, {0, 0, 2}},
        {5, {{"b", 0}, {"a", 0}, {"c", 0}}, {"c", "b", "a"}, {0, 1, 0}},
        {4, {{"B", 0}, {"a", 0}}, {"B", "a"}, {0, 1}},  // case-sensitive: "B" < "a"
        // The full 64-bit size counts: 4 GiB sorts after 1 byte.
        {2, {{"big", 0x100000000ULL}, {"one", 1}, {"mid", 5}}, {"one", "mid", "big"}, {0, 0, 1}},
        {3, {{"one", 1}, {"big", 0x100000000ULL}, {"mid", 5}}, {"big", "mid", "one"}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        CFileInfoArray files;
        std::vector<int> indexes;
        for (const auto& [path, size] : c.inserted)
            indexes.push_back(files.InsertOrdered(Record(path, size), c.order));
        std::vector<std::string> paths;
        for (const CFileInfo& record : files) paths.push_back(record.path);
        EXPECT_EQ(paths, c.expected) << "order " << c.order;
        EXPECT_EQ(indexes, c.indexes) << "order " << c.order;
    }
}

// Two records share path and size and differ only in userValue. For each sorting mode, the later
// insertion must land at index 0, ahead of the equal record already present.
TEST(InsertOrderedTest, AmongEqualKeysTheNewestComesFirst) {
    for (int order : {2, 3, 4, 5}) {
        CFileInfoArray files;
        CFileInfo older = Record("same", 7);
        older.userValue = 1;
        CFileInfo newer = Record("same", 7);
        newer.userValue = 2;
        files.InsertOrdered(older, order);
        EXPECT_EQ(files.InsertOrdered(newer, order), 0) << "order " << order;
        EXPECT_EQ(files[0].userValue, 2u) << "order " << order;
    }
}

// The record's path is the folder text joined verbatim to the found name, because the folder is
// passed with its trailing backslash. Times come back as Unix seconds, the size keeps its bits
// above 32, and the third argument becomes userValue.
TEST(CFileInfoTest, FillFromFindDataTakesEveryField) {
    platform::FindData found;
    found.name = "file.bin";
    found.attributes = platform::kAttributeHidden | platform::kAttributeArchive;
    found.size = 0x100000005ULL;
    found.created = platform::FileTimeFromUnix(1000000000);
    found.accessed = platform::FileTimeFromUnix(1000000100);
    found.written = platform::FileTimeFromUnix(1000000200);
    CFileInfo record;
    record.FillFromFindData(found, "D:\\folder\\", 42);
    EXPECT_EQ(record.path, "D:\\folder\\file.bin");
    EXPECT_EQ(record.attributes, found.attributes);
    EXPECT_EQ(record.size, 0x100000005ULL);
    EXPECT_EQ(record.created, 1000000000);
    EXPECT_EQ(record.accessed, 1000000100);
    EXPECT_EQ(record.written, 1000000200);
    EXPECT_EQ(record.userValue, 42u);
}

// Each CollectFile call appends one record and returns its index, whether the path is a file, a
// folder or absent.
TEST(CollectFileTest, ExistingAndMissingPaths) {
    Tree tree;
    tree.AddFile("sub\\data.txt", "12345");
    CFileInfoArray files;
    EXPECT_EQ(files.CollectFile(tree / "sub\\data.txt", 0), 0);
    EXPECT_EQ(files[0].path, tree / "sub\\data.txt");
    EXPECT_EQ(files[0].size, 5u);
    EXPECT_FALSE(files[0].IsFolder());

    EXPECT_EQ(files.CollectFile(tree / "sub", 0), 1);
    EXPECT_EQ(files[1].path, tree / "sub");
    EXPECT_TRUE(files[1].IsFolder());

    // An absent path still adds a record: empty path, attributes 0xFFFFFFFF, zero size and zero
    // write time. Callers must check the attributes rather than the return value.
    EXPECT_EQ(files.CollectFile(tree / "missing.txt", 0), 2);
    EXPECT_EQ(files[2].path, "");
    EXPECT_EQ(files[2].attributes, 0xFFFFFFFFu);
    EXPECT_EQ(files[2].size, 0u);
    EXPECT_EQ(files[2].written, 0);
}

// With recursion and folders included, the count returned and the count written through the last
// pointer both equal the records added. The listing is depth-first: at each level the subfolders
// come first, each followed at once by its own subtree, and then that level's files.
TEST(CollectFolderTest, FoldersComeBeforeTheirContentsAndSubfoldersBeforeFiles) {
    Tree tree;
    tree.AddFile("top.txt");
    tree.AddFile("a\\inner.txt");
    tree.AddFile("a\\deep\\leaf.txt");
    tree.AddFolder("empty");
    CFileInfoArray files;
    std::atomic<std::uint32_t> found{0};
    // Trailing backslashes, one or several, make no difference.
    EXPECT_EQ(files.CollectFolder(tree.Root() + "\\\\", "*.*", true, 0, true, nullptr, &found), 6);
    EXPECT_EQ(found.load(), 6u);
    std::vector<std::string> paths = RelativePaths(files, tree.Root());
    ASSERT_EQ(paths.size(), 6u);
    // Returns the position of the path, or 6 (the list's size) when it is absent. This makes the
    // EXPECT_LT checks below serve as presence checks.
    auto at = [&](const std::string& path) {
        return std::find(paths.begin(), paths.end(), path) - paths.begin();
    };
    for (const char* path :
         {"a", "a\\deep", "a\\deep\\leaf.txt", "a\\inner.txt", "empty", "top.txt"})
        EXPECT_LT(at(path), 6) << path << " missing";
    EXPECT_LT(at("a"), at("a\\deep"));
    EXPECT_EQ(at("a\\deep") + 1, at("a\\deep\\leaf.txt"));  // a subtree follows its folder at once
    EXPECT_LT(at("a\\deep\\leaf.txt"), at("a\\inner.txt"));
    EXPECT_EQ(at("top.txt"), 5);  // the root's own files come last
    EXPECT_TRUE(files[static_cast<std::size_t>(at("a"))].IsFolder());
}

// The mask filters only file names. Recursion still descends into subfolders: with "n?ext" no
// folder matches, yet the walk runs. includeFolders alone decides whether the one folder,
// "sub.log", shows up.
TEST(CollectFolderTest, MaskSelectsFilesOnlyAndFoldersAreFoundWhateverItSays) {
    Tree tree;
    tree.AddFile("keep.log");
    tree.AddFile("noext");
    tree.AddFile("sub.log\\x.txt");  // a folder whose name matches the mask
    tree.AddFile("sub.log\\y.log");
    struct Case {
        std::string mask;
        bool recurse, includeFolders;
        std::vector<std::string> expected;  // sorted
    } cases[] = {
        {"*.log", true, true, {"keep.log", "sub.log", "sub.log\\y.log"}},
        {"*.log", true, false, {"keep.log", "sub.log\\y.log"}},
        {"*.log", false, false, {"keep.log"}},
        {"*.*", false, false, {"keep.log", "noext"}},  // "*.*" takes names without a dot too
        {"n?ext", true, false, {"noext"}},
    };
    for (const Case& c : cases) {
        CFileInfoArray files;
        // Null abort and counter pointers are accepted.
        files.CollectFolder(tree.Root(), c.mask, c.recurse, 0, c.includeFolders, nullptr, nullptr);
        std::vector<std::string> paths = RelativePaths(files, tree.Root());
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, c.expected) << c.mask << " recurse " << c.recurse;
    }
}

// Unlike CollectFile, a missing folder adds no placeholder record and returns 0.
TEST(CollectFolderTest, MissingFolderContributesNothing) {
    Tree tree;
    CFileInfoArray files;
    EXPECT_EQ(files.CollectFolder(tree / "absent", "*.*", true, 0, true, nullptr, nullptr), 0);
    EXPECT_EQ(files.GetSize(), 0u);
}

// The abort flag is already set before the call, so the walk stops as early as the flag is first
// read.
TEST(CollectFolderTest, SetAbortFlagSkipsTheFilePassAndEveryEnclosingCall) {
    Tree tree;
    tree.AddFile("one\\a.txt");
    tree.AddFile("b.txt");
    CFileInfoArray files;
    std::atomic<bool> abort{true};
    // The flag is read after the folder pass's first entry: at most that entry (a folder) is
    // listed, and no file pass runs at any level.
    files.CollectFolder(tree.Root(), "*.*", true, 0, true, &abort, nullptr);
    for (const CFileInfo& record : files) EXPECT_TRUE(record.IsFolder()) << record.path;
    EXPECT_LE(files.GetSize(), 1u);
}

// Without recursion or folders, there are exactly two label updates. The folder label gets the
// root plus "\*", shortened to 47 characters; the file label gets the one file's path, shortened
// the same way.
TEST(CollectFolderTest, LabelsShowTheShortenedSearchAndFile) {
    Tree tree;
    tree.AddFile("f.txt");
    cleanuptest::RecordingControls controls;
    CFileInfoArray files;
    files.SetControlWindows(controls);
    files.folderLabel = cleanuptest::FakeWindow(0);
    files.fileLabel = cleanuptest::FakeWindow(1);
    files.noPump = true;
    files.CollectFolder(tree.Root(), "*.*", false, 0, false, nullptr, nullptr);
    ASSERT_EQ(controls.texts.size(), 2u);
    EXPECT_EQ(controls.texts[0].window, files.folderLabel);
    EXPECT_EQ(controls.texts[0].text, ShortenPath(tree.Root() + "\\*", 47));
    EXPECT_EQ(controls.texts[1].window, files.fileLabel);
    EXPECT_EQ(controls.texts[1].text, ShortenPath(tree / "f.txt", 47));
}
