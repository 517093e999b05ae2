// Writing the extracted program's arguments for the C runtime and for cmd.exe.
#include "launcher/ProgramArguments.h"

#include <cstring>

#include "platform/Text.h"

namespace {

constexpr char kSourcePrefix[] = "SFXSOURCE:";
constexpr char kInstallFolderSwitch[] = "/D=";
// Expands to nothing whatever the current folder is; placed before a %, it keeps cmd.exe from
// pairing that % with the next one into a variable's name.
constexpr char kPercentGuard[] = "%%cd:~,";

bool IsAsciiAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether cmd.exe may see the character outside quotation marks. Every other ASCII character is
// quoted rather than trying to list those cmd.exe treats specially (& | < > ^ ( ) , ; = ! % and
// blanks among them); a backslash is text unless the argument is quoted and it ends it.
bool IsPlainForBatch(unsigned char c) {
    return c >= 0x80 || IsAsciiAlphanumeric(c) || std::strchr("#$*+-./:?@\\_", c) != nullptr;
}

// The C1 control characters U+0080..U+009F, in UTF-8 a 0xC2 followed by 0x80..0x9F.
bool StartsC1Control(const std::string& text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

bool IsInstallFolderSwitch(const std::string& argument) {
    return argument.compare(0, std::strlen(kInstallFolderSwitch), kInstallFolderSwitch) == 0;
}

std::optional<std::string> WriteArgument(ProgramKind kind, const std::string& argument) {
    if (kind == ProgramKind::batchFile) return QuoteBatchArgument(argument);
    return QuoteArgument(argument);
}

}  // namespace

ProgramKind KindOfProgram(const std::string& programPath) {
    const std::size_t dot = programPath.find_last_of(".\\/");
    if (dot == std::string::npos || programPath[dot] != '.') return ProgramKind::executable;
    const std::string extension = programPath.substr(dot);
    return platform::CompareNoCase(extension, ".bat") == 0 ||
                   platform::CompareNoCase(extension, ".cmd") == 0
               ? ProgramKind::batchFile
               : ProgramKind::executable;
}

std::string QuoteArgument(const std::string& argument) {
    // Programs that read their command line themselves (installers' "/S") see an argument as it
    // is written, so only one that would not survive the splitting is quoted.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count literally unless a quotation mark follows them: then each is doubled
        // and the mark itself escaped.
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled before the closing mark, so that "C:\Out\" does not escape it.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::optional<std::string> QuoteBatchArgument(const std::string& argument) {
    if (argument.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    // Empty, it would vanish. A backslash means nothing to cmd.exe, so none is doubled: the
    // batch file gets the argument's own text.
    bool quote = argument.empty();
    for (std::size_t i = 0; i < argument.size() && !quote; ++i)
        quote = !IsPlainForBatch(static_cast<unsigned char>(argument[i])) ||
                StartsC1Control(argument, i);
    std::string written = quote ? "\"" : "";
    for (char c : argument) {
        if (c == '"') written += '"';
        if (c == '%') written += kPercentGuard;
        written += c;
    }
    if (quote) written += '"';
    return written;
}

std::string SourceArgument(const std::string& modulePath) {
    return "\"" + std::string(kSourcePrefix) + modulePath + "\"";
}

std::optional<std::string> BuildProgramArguments(ProgramKind kind,
                                                 const std::vector<std::string>& argumentVector,
                                                 const std::string& modulePath) {
    std::size_t end = argumentVector.size();
    const bool folderSwitchLast = end > 1 && IsInstallFolderSwitch(argumentVector[end - 1]);
    if (folderSwitchLast) --end;
    std::string text;
    for (std::size_t i = 1; i < end; ++i) {
        const std::optional<std::string> written = WriteArgument(kind, argumentVector[i]);
        if (!written) return std::nullopt;
        text += *written + " ";
    }
    std::string source = SourceArgument(modulePath);
    if (kind == ProgramKind::batchFile) {
        // The path may hold a % (a folder named "50%"): written as any other argument.
        const std::optional<std::string> written = QuoteBatchArgument(kSourcePrefix + modulePath);
        if (!written) return std::nullopt;
        source = written->front() == '"' ? *written : "\"" + *written + "\"";
    }
    text += source + " ";
    if (folderSwitchLast) {
        // The installer takes the rest of its line as the folder, spaces and all, and quotation
        // marks would become part of it: a program gets the switch as typed. A batch file's
        // line is cmd.exe's, where only the quoted form is safe.
        const std::optional<std::string> written = kind == ProgramKind::batchFile
                                                       ? QuoteBatchArgument(argumentVector[end])
                                                       : argumentVector[end];
        if (!written) return std::nullopt;
        text += *written + " ";
    }
    return text;
}

std::string BuildBatchCommandLine(const std::string& interpreterPath, const std::string& batchPath,
                                  const std::string& argumentText) {
    std::string guardedPath;
    for (char c : batchPath) {
        if (c == '%') guardedPath += kPercentGuard;
        guardedPath += c;
    }
    return "\"" + interpreterPath + "\" /e:ON /v:OFF /d /c \"\"" + guardedPath + "\" " +
           argumentText + "\"";
}
