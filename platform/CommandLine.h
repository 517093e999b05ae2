// A program's arguments: splitting a Windows command line, and the running program's own.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits a command line as the system and the runtime do. The program name comes first: it ends
// at the first blank outside quotation marks, and its marks and backslashes are not escapes.
// The arguments after it: blanks separate unless quoted; a quotation mark toggles quoting (a
// doubled one inside quotes is a literal mark); n backslashes before a mark give n/2 backslashes
// and, when n is odd, a literal mark; other backslashes are literal.
std::vector<std::string> SplitCommandLine(const std::string& line);

// The running program's arguments, its own name first, in UTF-8. On Windows they come from the
// wide command line, since the runtime's argc/argv spell them in the ANSI code page and lose
// every character it lacks; elsewhere argv is taken as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace platform
