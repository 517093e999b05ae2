// The launcher's own lines on standard error: written with the console's wide call when standard
// error is a console, as UTF-8 bytes when it is a pipe or a file.
#pragma once

#include <string>

namespace platform {

// True when standard error is a console (a terminal elsewhere); false for a pipe, a file, the
// null device or none at all.
bool StandardErrorIsConsole();

// Writes the UTF-8 text as it is, with no line end added; nothing happens without standard error.
void WriteStandardError(const std::string& utf8Text);

}  // namespace platform
