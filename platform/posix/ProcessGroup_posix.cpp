// Process groups over /proc: a member is any process whose stat names the group.
#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix/ProcessGroup.h"

namespace platform {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The state letter and the group of a process from its stat line; false when it is gone.
bool ReadProcessState(const std::string& pid, char& state, long& group) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return false;
    std::istringstream fields(line.substr(nameEnd + 1));
    long parent = 0;
    return static_cast<bool>(fields >> state >> parent >> group);
}

}  // namespace

bool ProcessGroupHasLiveMember(pid_t group) {
    std::unique_ptr<DIR, DirectoryCloser> processes(::opendir("/proc"));
    if (!processes) return false;
    while (const dirent* entry = ::readdir(processes.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        long memberGroup = 0;
        if (ReadProcessState(name, state, memberGroup) && memberGroup == group && state != 'Z')
            return true;
    }
    return false;
}

void WaitForProcessGroup(pid_t group) {
    // Linux tells no one when a group empties: look again every few milliseconds.
    while (ProcessGroupHasLiveMember(group))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace platform
