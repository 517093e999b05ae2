// A directory search over one folder: the entries whose names match a pattern, one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// A folder that is a link to somewhere else (junction or symbolic link); not among the bits of
// FileSystem.h because only a walk over a tree needs it.
constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// One search result, with the fields of the Windows search record that the system uses.
struct FindData {
    std::string name;              // the entry's name, without its folder
    std::uint32_t attributes = 0;  // Windows attribute bits (kAttributeDirectory, ...)
    std::uint64_t size = 0;
    FileTime created = 0;
    FileTime accessed = 0;
    FileTime written = 0;
};

// Owns the system's search handle; the destructor closes it. The pattern is a folder, a
// backslash and a name that may hold "*" (any run of characters) and "?" (one character);
// "*.*" matches every name, names without a dot included. "." and ".." are reported where the
// folder has them, as the Windows search reports them.
class CDirectorySearch {
public:
    CDirectorySearch();
    ~CDirectorySearch();
    CDirectorySearch(const CDirectorySearch&) = delete;
    CDirectorySearch& operator=(const CDirectorySearch&) = delete;

    // Starts a search (closing any earlier one); false when nothing matches or the folder
    // cannot be searched. On success Current() holds the first match.
    bool Start(const std::string& pattern);
    // Moves to the next match; false when there is none.
    bool Next();
    void Close();
    bool IsOpen() const;
    const FindData& Current() const { return current; }

private:
    struct State;  // the platform's handle and whatever its matching needs
    std::unique_ptr<State> state;
    FindData current;
};

}  // namespace platform
