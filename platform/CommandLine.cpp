// Splitting a command line by the Windows rules, on every platform.
#include "platform/CommandLine.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name from line[i] on; i moves past it.
std::string ProgramName(const std::string& line, std::size_t& i) {
    std::string name;
    bool quoted = false;
    // In the program name, quotation marks only toggle quoting and are dropped. Example: "C:\a b"x
    // gives C:\a bx.
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            name += line[i];
    }
    return name;
}

// One argument from line[i] on; i moves past it.
std::string Argument(const std::string& line, std::size_t& i) {
    std::string argument;
    bool quoted = false;
    const std::size_t n = line.size();
    while (i < n && (quoted || !IsBlank(line[i]))) {
        // Example: three backslashes before a mark give one backslash and a literal mark. Two give
        // one backslash, and the mark is left unconsumed so that it toggles quoting.
        if (line[i] == '\\') {
            std::size_t run = 0;
            while (i < n && line[i] == '\\') ++run, ++i;
            if (i < n && line[i] == '"') {
                argument.append(run / 2, '\\');
                if (run % 2) argument += '"', ++i;
            } else {
                argument.append(run, '\\');
            }
        } else if (line[i] == '"') {
            // Two marks in a row inside quotes add one literal mark, and quoting stays on.
            if (quoted && i + 1 < n && line[i + 1] == '"') {
                argument += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            argument += line[i++];
        }
    }
    return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // An empty or all-blank line gives no elements at all, not even a program name.
    if (i >= line.size()) return arguments;
    arguments.push_back(ProgramName(line, i));
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) return arguments;
        arguments.push_back(Argument(line, i));
    }
}

}  // namespace platform
