// Starting a program from a command line and waiting for it while window messages keep flowing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class IShareableLock;

// Show commands of the started program's main window (the Win32 SW_ values).
constexpr int kShowHide = 0;
constexpr int kShowMaximized = 3;
constexpr int kShowNormal = 5;
constexpr int kShowMinimized = 6;

// The longest command line the system accepts, its terminating zero included.
constexpr std::size_t kMaxCommandLine = 32767;
// The exit code reported for a program that has not ended yet (STILL_ACTIVE).
constexpr std::uint32_t kStillActive = 259;

// The system's own command interpreter (cmd.exe in the system folder, never one found on the
// search path or beside us), which runs batch files; elsewhere just its name.
std::string CommandInterpreterPath();

// What a wait covers: the program alone, or the program and every process it starts (a setup
// that hands over to the real installer and exits).
enum class WaitScope { program, programAndDescendants };

// Whether the program gets our standard input, output and error (a console package, which acts
// as the program itself) or starts without them (the GUI launcher).
enum class StandardHandles { notPassed, passedOn };

// One started program. Owns the process handle; the destructor closes it (the program runs on).
class CProcess {
public:
    CProcess();
    ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Starts the program that the command line names, split by the Windows quoting rules:
    // its environment is ours, its handles are not inherited, workingFolder empty means ours.
    // Returns 0 when it started, else the system's error code (GetLastError, errno elsewhere).
    // With WaitScope::programAndDescendants the program's descendants are waited for too, where
    // the system can follow them (else the program alone). With StandardHandles::passedOn the
    // program gets our standard handles, whether console, pipe or file.
    std::uint32_t Start(const std::string& commandLine, const std::string& workingFolder,
                        int showCommand, WaitScope scope = WaitScope::program,
                        StandardHandles handles = StandardHandles::notPassed);
    // Hands the held lock to the program that Start starts next, so that the lock stays held while
    // the program runs, even when we end first; on Windows a copy the program's own children do
    // not inherit, so that it says the program lives and no longer. The lock must outlive the
    // call to Start.
    void ShareLock(const IShareableLock& lock);
    // Waits for the program (and, by the scope, its descendants) to end; meanwhile dispatches this
    // thread's window messages, except mouse movement and left button presses, which are dropped. A
    // failing wait ends the wait.
    void WaitDispatchingMessages();
    // The exit code as the system reports it now (kStillActive while the program runs).
    std::uint32_t ExitCode();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace platform
