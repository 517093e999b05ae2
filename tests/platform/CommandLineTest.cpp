// Splitting a command line by the Windows rules.
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

using Arguments = std::vector<std::string>;

TEST(CommandLineTest, SplitsAsTheSystemAndTheRuntimeDo) {
    const struct {
        const char* line;
        Arguments expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"\"C:\\Program Files\\p.exe\" x", {"C:\\Program Files\\p.exe", "x"}},
        {"C:\\dir\\p.exe\\ \"a b\"", {"C:\\dir\\p.exe\\", "a b"}},  // no escapes in the name
        {"p \"/T:C:\\Out\\\\\"", {"p", "/T:C:\\Out\\"}},            // a trailing backslash
        {"p C:\\a\\b", {"p", "C:\\a\\b"}},                          // inner backslashes literal
        {"p \"\" last", {"p", "", "last"}},                         // an empty argument
        {"p a\\\"b", {"p", "a\"b"}},                                // an escaped mark
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},                          // three: one and a mark
        {"p \"a\"\"b\"", {"p", "a\"b"}},                            // doubled inside quotes
        {"p x\"y z\"w", {"p", "xy zw"}},                            // quotes inside an argument
        {"p \"\xC5\x81ukasz\" \xE6\x97\xA5\xE6\x9C\xAC \"\xF0\x9F\x98\x80 \xCE\xA9\"",
         {"p", "\xC5\x81ukasz", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80 \xCE\xA9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.expected) << c.line;
}
