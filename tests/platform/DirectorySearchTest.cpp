// The platform's directory search: matching, dot entries, attributes and size.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TestSupport.h"
#include "platform/DirectorySearch.h"

using testsupport::Tree;

namespace {

std::vector<std::string> Names(const std::string& pattern) {
    std::vector<std::string> names;
    platform::CDirectorySearch search;
    // Start gives the first match and Next each further one, both returning false once none
    // remain.
    for (bool found = search.Start(pattern); found; found = search.Next())
        names.push_back(search.Current().name);
    // Sorting makes the comparison independent of the order the system lists entries in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DirectorySearchTest, PatternsMatchAsTheWindowsSearchDoes) {
    Tree tree;
    for (const char* name : {"a.txt", "ab.txt", "noext", "b.log"}) tree.AddFile(name);
    tree.AddFolder("sub");
    using Names_ = std::vector<std::string>;
    struct Case {
        const char* mask;
        Names_ expected;
    } cases[] = {
        {"*", {".", "..", "a.txt", "ab.txt", "b.log", "noext", "sub"}},
        {"*.*", {".", "..", "a.txt", "ab.txt", "b.log", "noext", "sub"}},
        {"*.txt", {"a.txt", "ab.txt"}},
        {"?.txt", {"a.txt"}},
        {"a*t", {"a.txt", "ab.txt"}},
        {"noext", {"noext"}},
        {"missing*", {}},
    };
    // tree / mask joins the tree's folder and the mask into one search pattern.
    for (const Case& c : cases) EXPECT_EQ(Names(tree / c.mask), c.expected) << c.mask;
}

TEST(DirectorySearchTest, ReportsAttributesAndSize) {
    Tree tree;
    tree.AddFile("data.bin", std::string(1234, 'z'));
    tree.AddFolder("sub");
    platform::CDirectorySearch search;
    ASSERT_TRUE(search.Start(tree / "data.bin"));
    EXPECT_EQ(search.Current().size, 1234u);
    EXPECT_EQ(search.Current().attributes & platform::kAttributeDirectory, 0u);
    EXPECT_NE(search.Current().written, 0u);
    // The exact name matches a single entry, so no second one follows.
    EXPECT_FALSE(search.Next());
    ASSERT_TRUE(search.Start(tree / "sub"));
    EXPECT_NE(search.Current().attributes & platform::kAttributeDirectory, 0u);
    // A search inside a folder that does not exist fails at Start.
    EXPECT_FALSE(search.Start(tree / "absent\\*"));
    // A failed Start leaves the search closed, not holding a handle from the earlier search.
    EXPECT_FALSE(search.IsOpen());
}
