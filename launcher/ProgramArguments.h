// The argument text the extracted program is started with, written by the rules of whoever reads
// it: the C runtime for a program, cmd.exe for a batch file.
#pragma once

#include <optional>
#include <string>
#include <vector>

// How the program named by Run is started: directly, or a batch file through cmd.exe, which
// reads its line by rules of its own (& | < > ^ ( ) % and quotation marks).
enum class ProgramKind { executable, batchFile };

// A batch file is one whose name ends in ".bat" or ".cmd", in any case, as the system decides.
ProgramKind KindOfProgram(const std::string& programPath);

// An argument as the command line carries it, so that a program splitting it by the C runtime's
// rules gets it back unchanged: as it is, unless it is empty or holds a space, a tab or a
// quotation mark; then in quotation marks, with quotation marks inside escaped and the
// backslashes before one of them or before the closing mark doubled.
std::string QuoteArgument(const std::string& argument);

// An argument as cmd.exe must see it to hand it to a batch file as one %N without running or
// expanding anything of it: in quotation marks unless it holds only letters, digits and
// characters cmd.exe reads as text; a quotation mark inside doubled, backslashes as they are
// (they escape nothing there); every % written as "%%cd:~,%" (the empty piece of a variable that
// always exists, so that no %NAME% between two of them is expanded). Nothing when cmd.exe cannot
// carry the argument at all (a line break ends its command).
std::optional<std::string> QuoteBatchArgument(const std::string& argument);

// The source argument, always in quotation marks: programs look for "SFXSOURCE: in their line.
std::string SourceArgument(const std::string& modulePath);

// The whole argument text for a program of the kind: the launcher's own arguments
// (argumentVector without its element 0) each written for that kind and followed by one space,
// then the source argument and one space. An installer's folder switch ("/D=..." as the last
// argument) is read only at the very end of the line, to its end: then the source argument comes
// before it, and a program gets it unquoted. Nothing when an argument cannot be carried to a
// batch file.
std::optional<std::string> BuildProgramArguments(ProgramKind kind,
                                                 const std::vector<std::string>& argumentVector,
                                                 const std::string& modulePath);

// The command line that starts a batch file: the system's own cmd.exe (interpreterPath), told to
// run no AutoRun command (/d), to keep delayed expansion off, so that "!" stays text (/v:OFF),
// and the command extensions on, which the "%%cd:~,%" form needs (/e:ON); after /c the quoted
// batch path and the argument text, the whole in one more pair of quotation marks, which cmd.exe
// takes off.
std::string BuildBatchCommandLine(const std::string& interpreterPath, const std::string& batchPath,
                                  const std::string& argumentText);
