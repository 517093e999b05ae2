// How a run that starts no program ends: its exit code (a Windows system error code, so that a
// script that deploys a package with /S can tell why) and what the popup tells the user.
#pragma once

#include <optional>
#include <string>

class CException;

// The codes a run ends with when it does not get as far as the program's own exit code.
constexpr int kExitFileCorrupt = 1392;    // ERROR_FILE_CORRUPT: no data segment, damaged archive
constexpr int kExitInvalidPassword = 86;  // ERROR_INVALID_PASSWORD: an encrypted entry refused
constexpr int kExitProgramNotFound = 2;   // ERROR_FILE_NOT_FOUND: Run names no file of the package
constexpr int kExitCancelled = 1223;      // ERROR_CANCELLED: the user cancelled
constexpr int kExitPathNotFound = 3;      // ERROR_PATH_NOT_FOUND: when the system gave no code
constexpr int kExitBadArguments = 160;    // ERROR_BAD_ARGUMENTS: cmd.exe cannot carry an argument

// What the popup says of a package that cannot be read.
constexpr char kDamagedPackageMessage[] = "The package is damaged or cannot be read.";

// What the popup says when an argument cannot be handed to a batch-file program.
constexpr char kArgumentRefusedMessage[] =
    "An argument holds a line break, which cannot be passed to the program safely. Nothing was "
    "started.";

// The exit code of an entry that failed: the system's code when writing failed, the password
// code for an entry without the right password, the corruption code for anything else.
int ExitCodeOfEntryFailure(const CException& failure);

// What the user is told when the archive cannot be opened: the archive layer's description, or
// the system's text of a file failure; nothing for other kinds of failures.
std::optional<std::string> ArchiveOpenFailureMessage(const CException& failure);

// What the popup shows when an entry failed: what happened, the entry and the reader's text.
std::string EntryFailureMessage(const CException& failure, const std::string& entryName);

// What the user is told when Run names no file of the package.
std::string ProgramNotFoundMessage(const std::string& run);
