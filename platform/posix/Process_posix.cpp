// Process start over posix_spawn, the command line split as Windows splits it.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/CommandLine.h"
#include "platform/LockFile.h"
#include "platform/Process.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/ProcessGroup.h"

extern char** environ;

namespace platform {

namespace {

// Owns a spawn file-action list.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions; }

private:
    posix_spawn_file_actions_t actions;
};

// Owns a spawn attribute set.
class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes; }

private:
    posix_spawnattr_t attributes;
};

}  // namespace

struct CProcess::State {
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    bool followsGroup = false;  // the program leads a group of its own, waited for whole
    const IShareableLock* sharedLock = nullptr;
};

CProcess::CProcess() : state(std::make_unique<State>()) {}

CProcess::~CProcess() {
    // Collects a program that has already ended; one still running goes on by itself.
    if (state->pid > 0 && !state->ended) ::waitpid(state->pid, &state->status, WNOHANG);
}

std::string CommandInterpreterPath() { return "cmd.exe"; }

std::uint32_t CProcess::Start(const std::string& commandLine, const std::string& workingFolder, int,
                              WaitScope scope, StandardHandles) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty() || arguments[0].empty()) return ENOENT;
    arguments[0] = NativePath(arguments[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    std::string folder = NativePath(workingFolder);
    if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
    // Our own files stay ours, as handles are not inherited on Windows; only a shared lock goes
    // along, as descriptor 3 (the lock belongs to the open file, so the copy holds it too).
    int firstClosed = 3;
    if (state->sharedLock && state->sharedLock->IsHeld()) {
        ::posix_spawn_file_actions_adddup2(
            actions.get(), static_cast<int>(state->sharedLock->NativeHandle()), firstClosed);
        ++firstClosed;
    }
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), firstClosed);
    SpawnAttributes attributes;
    const bool followsGroup = scope == WaitScope::programAndDescendants;
    if (followsGroup) {
        ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(attributes.get(), 0);
    }
    pid_t pid = -1;
    int error =
        ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
    if (error != 0) return static_cast<std::uint32_t>(error);
    state->pid = pid;
    state->ended = false;
    state->followsGroup = followsGroup;
    return 0;
}

void CProcess::ShareLock(const IShareableLock& lock) { state->sharedLock = &lock; }

void CProcess::WaitDispatchingMessages() {
    if (state->pid <= 0 || state->ended) return;
    while (::waitpid(state->pid, &state->status, 0) < 0) {
        if (errno != EINTR) return;  // a failing wait ends the wait
    }
    state->ended = true;
    if (state->followsGroup) WaitForProcessGroup(state->pid);
}

std::uint32_t CProcess::ExitCode() {
    if (state->pid <= 0) return 0;
    if (!state->ended) {
        pid_t done = ::waitpid(state->pid, &state->status, WNOHANG);
        if (done == 0) return kStillActive;
        if (done < 0) return 0;
        state->ended = true;
    }
    if (WIFEXITED(state->status)) return static_cast<std::uint32_t>(WEXITSTATUS(state->status));
    if (WIFSIGNALED(state->status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(state->status));
    return 0;
}

}  // namespace platform
