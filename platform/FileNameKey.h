// Names as the file system compares them, so that a listing is matched the way the system
// matches a name it is given.
#pragma once

#include <string>

namespace platform {

// Two names (UTF-8) with one key name one item. Windows: ordinal, without case over all of
// Unicode (each UTF-16 unit upper-cased alone, by the system's invariant table). POSIX: the name
// itself, since names keep their case there.
std::string FileNameKey(const std::string& name);

}  // namespace platform
