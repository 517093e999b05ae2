// Which files of an archive may be written in any order: those whose path no other entry's path
// may equal, contain or lie in on the system's file names.
#pragma once

#include <string>
#include <vector>

namespace ziporder {

struct Entry {
    std::string relativePath;  // "\\"-separated, as the entry's target below the folder
    bool isFolder = false;
    bool written = true;  // false: the entry is refused and never written by anyone
};

// Per entry, 1 when it is a written file that may be written before or after any other entry
// without changing what the folder ends up holding: no other entry writes its path, a folder at
// its path, or a file where a folder on its way lies. Names are compared as the system may fold
// them: ASCII without case, and a non-ASCII character as possibly any other character of the
// same UTF-16 length (the system's case tables are its own). All 0 when a name could be another
// spelling of any other (short names, trailing dots and spaces, stream names, "." components),
// or when there are too many names beyond ASCII to compare them with every other.
std::vector<char> FilesWritableInAnyOrder(const std::vector<Entry>& entries);

}  // namespace ziporder
