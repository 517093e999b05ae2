// Walking the command line: options with values, positional arguments, and misuse reports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/common/ToolException.h"

namespace sfxpack {

class Arguments {
public:
    explicit Arguments(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

    bool Done() const { return next >= arguments.size(); }
    std::string Take() { return arguments[next++]; }
    // The value after an option; a usage error when there is none.
    std::string TakeValue(const std::string& option);

private:
    std::vector<std::string> arguments;
    std::size_t next = 0;
};

// An option is anything that starts with "--" (a lone "-" or a path never does).
inline bool IsOption(const std::string& argument) { return argument.rfind("--", 0) == 0; }

// Parses a decimal int (optional sign); a usage error naming the option otherwise.
int ParseInt(const std::string& text, const std::string& option);

}  // namespace sfxpack
