// Names Windows takes for one: the upper-case table and the warnings of sfxpack create.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/WindowsNameCase.h"
#include "tools/pack/NameCollisions.h"

namespace {

using sfxpack::WindowsNameKey;

TEST(WindowsNameKey, FoldsCaseOverUnicodeOneUnitAtATime) {
    const struct {
        const char* left;
        const char* right;
        bool same;
    } cases[] = {
        {"readme.TXT", "README.txt", true},
        {u8"\u00c4.txt", u8"\u00e4.txt", true},                                          // Ä ä
        {u8"\u0416\u0438\u0437\u043d\u044c", u8"\u0436\u0418\u0417\u041d\u042c", true},  // Жизнь
        {u8"\u03a3", u8"\u03c3", true},                                                  // Σ σ
        {u8"\u03c2", u8"\u03a3", true},                                                  // final ς
        {u8"\u0100", u8"\u0101", true},          // Ā ā: alternating pairs
        {u8"\u0102", u8"\u0101", false},         // Ă is not Ā
        {u8"\u00df", "SS", false},               // ß: no one-unit upper case
        {u8"\u00c4", "A", false},                // no accent folding
        {u8"\U0001F600", u8"\U0001F600", true},  // beyond the BMP: unchanged
        {"a", "b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsNameKey(c.left) == WindowsNameKey(c.right), c.same)
            << c.left << " / " << c.right;
    // The table is sorted and its runs are disjoint, as the lookup needs.
    for (std::size_t i = 1; i < sfxpack::kWindowsCaseRunCount; ++i)
        EXPECT_LT(sfxpack::kWindowsCaseRuns[i - 1].last, sfxpack::kWindowsCaseRuns[i].first) << i;
}

sfxpack::SourceEntry Entry(const std::string& name) {
    sfxpack::SourceEntry entry;
    entry.name = name;
    entry.isFolder = !name.empty() && name.back() == '/';
    return entry;
}

TEST(NameCollisionWarnings, OneLinePerSpellingThatWindowsTakesForAnother) {
    const struct {
        std::vector<const char*> names;
        std::vector<std::string> mentioned;  // the pairs named, in order
    } cases[] = {
        {{"a.txt", "b.txt", "sub/a.txt"}, {}},
        {{u8"\u00c4.txt", u8"\u00e4.txt"}, {u8"\u00c4.txt|\u00e4.txt"}},
        {{"Dir/x.txt", "dir/y.txt"}, {"Dir|dir"}},
        {{"Docs/", "docs/a.txt"}, {"Docs|docs"}},
        {{"A.txt", "a.txt", "a.TXT"}, {"A.txt|a.txt", "a.txt|a.TXT"}},
    };
    for (const auto& c : cases) {
        std::vector<sfxpack::SourceEntry> entries;
        for (const char* name : c.names) entries.push_back(Entry(name));
        const std::vector<std::string> warnings = sfxpack::NameCollisionWarnings(entries);
        ASSERT_EQ(warnings.size(), c.mentioned.size()) << c.names[0];
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            const std::string& pair = c.mentioned[i];
            const std::string first = pair.substr(0, pair.find('|'));
            const std::string second = pair.substr(pair.find('|') + 1);
            EXPECT_EQ(warnings[i].find("\"" + first + "\" and \"" + second + "\""), 0u)
                << warnings[i];
        }
    }
}

}  // namespace
