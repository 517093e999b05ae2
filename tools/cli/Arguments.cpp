// Command-line helpers.
#include "tools/cli/Arguments.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace sfxpack {

std::string Arguments::TakeValue(const std::string& option) {
    // Done() means nothing follows the option, so an option such as "--out" given as the last
    // argument is refused.
    if (Done()) throw CUsageException(option + " needs a value");
    return Take();
}

int ParseInt(const std::string& text, const std::string& option) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    // strtol skips leading blanks and takes a sign, so the whitespace test is what rejects " 5".
    // Requiring *end to be '\0' rejects "5x", and empty text is refused outright.
    bool digitsOnly =
        !text.empty() && *end == '\0' && text.find_first_of(" \t\r\n") == std::string::npos;
    // long can be wider than int, so the value is checked against both int limits as well as
    // ERANGE.
    if (!digitsOnly || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw CUsageException(option + " needs a whole number, not \"" + text + "\"");
    return static_cast<int>(value);
}

}  // namespace sfxpack
