// Directory search over FindFirstFileW / FindNextFileW / FindClose.
#include <windows.h>

#include "platform/DirectorySearch.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WideText.h"

namespace platform {

// Holds the find handle that Start opens, Next advances, and Close or the destructor closes; only
// one search is open at a time.
struct CDirectorySearch::State {
    FindHandle handle;
};

namespace {

// The high 32-bit half goes into the upper bits of the 64-bit count.
FileTime ToFileTime(const FILETIME& time) {
    return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FindData ToFindData(const WIN32_FIND_DATAW& data) {
    FindData result;
    result.name = Narrow(data.cFileName);
    result.attributes = data.dwFileAttributes;
    result.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    result.created = ToFileTime(data.ftCreationTime);
    result.accessed = ToFileTime(data.ftLastAccessTime);
    result.written = ToFileTime(data.ftLastWriteTime);
    return result;
}

}  // namespace

CDirectorySearch::CDirectorySearch() : state(std::make_unique<State>()) {}

CDirectorySearch::~CDirectorySearch() { Close(); }

// Any earlier search is closed first. On success, current holds the first match; on failure, the
// search stays closed and current is unchanged.
bool CDirectorySearch::Start(const std::string& pattern) {
    Close();
    WIN32_FIND_DATAW data;
    state->handle.reset(FindFirstFileW(SystemPath(pattern).c_str(), &data));
    if (!state->handle) return false;
    current = ToFindData(data);
    return true;
}

// Returns false both when no search is open and when FindNextFileW fails, the normal end of
// entries included; current then keeps the last match.
bool CDirectorySearch::Next() {
    if (!state->handle) return false;
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(state->handle.get(), &data)) return false;
    current = ToFindData(data);
    return true;
}

void CDirectorySearch::Close() { state->handle.reset(); }

bool CDirectorySearch::IsOpen() const { return state->handle.valid(); }

}  // namespace platform
