// Starting a program and waiting for it, with the recording test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/TestSupport.h"
#include "launcher/ProgramArguments.h"
#include "launcher/RunProgram.h"
#include "platform/CommandLine.h"

using testsupport::ScratchFolder;

namespace {

using testsupport::kRecorderProgram;

struct Record {
    std::string commandLine, workingFolder;
    std::vector<std::string> arguments;  // from the record file on
};

Record ReadRecord(const std::string& path) {
    std::istringstream lines(testsupport::ReadWholeFile(path));
    Record record;
    std::getline(lines, record.commandLine);
    std::getline(lines, record.workingFolder);
    for (std::string line; std::getline(lines, line);) record.arguments.push_back(line);
    return record;
}

// The launcher's arguments written for a program, each followed by one space, without the
// source argument.
std::string ProgramArgumentText(const std::vector<std::string>& argumentVector) {
    std::string text;
    for (std::size_t i = 1; i < argumentVector.size(); ++i)
        text += QuoteArgument(argumentVector[i]) + " ";
    return text;
}

// The quoted arguments that tell the recorder where to write and how to exit.
std::string RecorderArguments(const std::string& recordPath, int exitCode) {
    return ProgramArgumentText({"launcher", recordPath, std::to_string(exitCode)});
}

const std::string kSource = "\"SFXSOURCE:C:\\pack.exe\" ";

}  // namespace

TEST(ArgumentTextTest, LauncherArgumentsQuotedWhereNeededAndSourceArgumentQuotedLast) {
    const auto exe = ProgramKind::executable;
    EXPECT_EQ(BuildProgramArguments(exe, {"C:\\launcher.exe"}, "C:\\pack.exe"), kSource);
    // "/S" bare: an installer that reads its own command line must see its switch as typed.
    EXPECT_EQ(BuildProgramArguments(exe, {"C:\\launcher.exe", "/S", "/T:C:\\x y", "", "/T:C:\\x"},
                                    "C:\\pack.exe"),
              "/S \"/T:C:\\x y\" \"\" /T:C:\\x " + kSource);
    // The source argument keeps its quotation marks whatever the path holds.
    EXPECT_EQ(SourceArgument("C:\\my packs\\pack.exe"), "\"SFXSOURCE:C:\\my packs\\pack.exe\"");
    EXPECT_EQ(SourceArgument("C:\\R&D\\pack.exe"), "\"SFXSOURCE:C:\\R&D\\pack.exe\"");
    // The program's own path stays quoted.
    EXPECT_EQ(BuildCommandLine("C:\\t\\prog.exe", kSource), "\"C:\\t\\prog.exe\" " + kSource);
    EXPECT_EQ(BuildCommandLine("C:\\t\\prog.exe", ""), "C:\\t\\prog.exe");
}

TEST(ArgumentTextTest, AnInstallersFolderSwitchStaysLast) {
    const struct {
        ProgramKind kind;
        std::vector<std::string> given;  // the launcher's arguments after its own name
        const char* written;
    } cases[] = {
        {ProgramKind::executable, {"/S", "/D=C:\\App"}, "/S \"SFXSOURCE:C:\\p.exe\" /D=C:\\App "},
        {ProgramKind::executable, {"/D=C:\\App"}, "\"SFXSOURCE:C:\\p.exe\" /D=C:\\App "},
        // with a space: unquoted, since the installer reads to the line's end and would keep the
        // quotation marks in the folder's name
        {ProgramKind::executable,
         {"/S", "/D=C:\\Program Files\\App"},
         "/S \"SFXSOURCE:C:\\p.exe\" /D=C:\\Program Files\\App "},
        // only as the last argument, and only the installer's upper-case switch
        {ProgramKind::executable, {"/D=C:\\App", "/S"}, "/D=C:\\App /S \"SFXSOURCE:C:\\p.exe\" "},
        {ProgramKind::executable, {"/d=C:\\App"}, "/d=C:\\App \"SFXSOURCE:C:\\p.exe\" "},
        {ProgramKind::batchFile,
         {"/S", "/D=C:\\App"},
         "/S \"SFXSOURCE:C:\\p.exe\" \"/D=C:\\App\" "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> vector{"launcher.exe"};
        vector.insert(vector.end(), c.given.begin(), c.given.end());
        SCOPED_TRACE(c.written);
        EXPECT_EQ(BuildProgramArguments(c.kind, vector, "C:\\p.exe"), c.written);
    }
}

TEST(ArgumentTextTest, BatchFilesAreToldApartByTheirExtension) {
    const struct {
        const char* path;
        ProgramKind kind;
    } cases[] = {
        {"C:\\t\\setup.cmd", ProgramKind::batchFile},
        {"C:\\t\\SETUP.BAT", ProgramKind::batchFile},
        {"C:\\t\\a.Bat", ProgramKind::batchFile},
        {"C:\\t\\setup.exe", ProgramKind::executable},
        {"C:\\t.bat\\setup", ProgramKind::executable},
        {"C:\\t\\setup.bat.exe", ProgramKind::executable},
        {"C:\\t\\cmd", ProgramKind::executable},
        {"C:\\t\\x.cmdx", ProgramKind::executable},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfProgram(c.path), c.kind) << c.path;
}

// How cmd.exe hands a batch file its arguments: quoted where it reads anything but text, quotation
// marks inside doubled, every % kept from expanding, line breaks refused.
TEST(ArgumentTextTest, BatchArgumentsCannotRunOrExpandAnything) {
    const struct {
        const char *argument, *written;  // nullptr: refused
    } cases[] = {
        {"plain", "plain"},                                // text stays as it is
        {"/S", "/S"},                                      // a switch stays bare
        {"C:\\Out", "C:\\Out"},                            // ':' and '\\' are text
        {"C:\\Out\\", "C:\\Out\\"},                        // a trailing backslash is text too
        {"", "\"\""},                                      // an empty argument stays one
        {"a b", "\"a b\""},                                // a blank
        {"C:\\my dir\\", "\"C:\\my dir\\\""},              // quoted, its backslashes as they are
        {"a&echo.X>C:\\p.txt", "\"a&echo.X>C:\\p.txt\""},  // & and > inside quotes are text
        {"a|b", "\"a|b\""},                                // a pipe
        {"a&&b", "\"a&&b\""},                              // two commands
        {"x\" & echo X", "\"x\"\" & echo X\""},            // a mark inside doubled: still quoted
        {"x\\\" & echo X", "\"x\\\"\" & echo X\""},  // the runtime's escape means nothing here
        {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},      // no variable expands
        {"50%", "\"50%%cd:~,%\""},                   // a lone percent sign
        {"https://x.example/a%20b?c=1&d=2",          // a URL arrives intact
         "\"https://x.example/a%%cd:~,%20b?c=1&d=2\""},
        {"^", "\"^\""},                                            // the escape character is text
        {"!x!", "\"!x!\""},                                        // delayed expansion is off
        {"(a)", "\"(a)\""},                                        // parentheses
        {"a;b,c=d", "\"a;b,c=d\""},                                // cmd.exe's other separators
        {"\xC2\x85", "\"\xC2\x85\""},                              // a C1 control character
        {"\xE8\xA8\xAD\xE5\xAE\x9A", "\xE8\xA8\xAD\xE5\xAE\x9A"},  // CJK as it is
        {"a\nb", nullptr},  // a line break ends cmd.exe's command
        {"a\rb", nullptr},  // so does a carriage return
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::optional<std::string> written = QuoteBatchArgument(c.argument);
        if (c.written == nullptr) {
            EXPECT_FALSE(written);
            EXPECT_FALSE(BuildProgramArguments(ProgramKind::batchFile, {"l", "ok", c.argument},
                                               "C:\\p.exe"));
        } else {
            EXPECT_EQ(written, std::string(c.written));
        }
    }
    // An executable gets the same argument unrefused, by the runtime's rules.
    EXPECT_EQ(BuildProgramArguments(ProgramKind::executable, {"l", "a\nb"}, "C:\\pack.exe"),
              "a\nb " + kSource);
}

TEST(ArgumentTextTest, BatchCommandLineRunsTheSystemsCmdWithoutAutoRunOrDelayedExpansion) {
    EXPECT_EQ(
        BuildBatchCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\R&D\\vq_ext_temp_0\\run.cmd",
                              "\"a b\" \"SFXSOURCE:C:\\R&D\\p.exe\" "),
        "\"C:\\Windows\\system32\\cmd.exe\" /e:ON /v:OFF /d /c "
        "\"\"C:\\R&D\\vq_ext_temp_0\\run.cmd\" \"a b\" \"SFXSOURCE:C:\\R&D\\p.exe\" \"");
    // A folder named with a percent sign expands nothing either.
    EXPECT_EQ(BuildBatchCommandLine("cmd.exe", "C:\\50%\\run.bat", ""),
              "\"cmd.exe\" /e:ON /v:OFF /d /c \"\"C:\\50%%cd:~,%\\run.bat\" \"");
    // The source argument is quoted and guarded for a batch file too.
    EXPECT_EQ(BuildProgramArguments(ProgramKind::batchFile, {"l"}, "C:\\R&D 50%\\p.exe"),
              "\"SFXSOURCE:C:\\R&D 50%%cd:~,%\\p.exe\" ");
    EXPECT_EQ(BuildProgramArguments(ProgramKind::batchFile, {"l"}, "C:\\pack.exe"), kSource);
}

TEST(ArgumentTextTest, QuotedOnlyWhenNeededAndSplitBackUnchanged) {
    const struct {
        const char *argument, *written;
    } cases[] = {
        {"plain", "plain"},                      // unchanged text stays byte for byte
        {"/S", "/S"},                            // a switch as typed
        {"/T:C:\\Out\\", "/T:C:\\Out\\"},        // a trailing backslash, unquoted: literal
        {"C:\\Out\\\\", "C:\\Out\\\\"},          // two of them likewise
        {"C:\\a b\\c", "\"C:\\a b\\c\""},        // a space: quoted, inner backslashes literal
        {"a\tb", "\"a\tb\""},                    // a tab: quoted
        {"", "\"\""},                            // an empty argument stays one
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // a trailing backslash before the mark doubled
        {"a\"b", "\"a\\\"b\""},                  // an inner quotation mark is escaped
        {"a\\\"b", "\"a\\\\\\\"b\""},            // backslashes before it are doubled
        {"\"", "\"\\\"\""},                      // a quotation mark alone
        {"x\\\"y z\\\\", "\"x\\\\\\\"y z\\\\\\\\\""},              // all of it at once
        {"\xE8\xA8\xAD\xE5\xAE\x9A", "\xE8\xA8\xAD\xE5\xAE\x9A"},  // CJK (UTF-8) as it is
        {"\xE5\xAE\x89\xE8\xA3\x85 \xE7\xA8\x8B\xE5\xBA\x8F",
         "\"\xE5\xAE\x89\xE8\xA3\x85 \xE7\xA8\x8B\xE5\xBA\x8F\""},  // CJK with a space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(QuoteArgument(c.argument), c.written);
        // The runtime's splitting gives the argument back, whatever stands beside it.
        EXPECT_EQ(platform::SplitCommandLine("\"C:\\p.exe\" x " + QuoteArgument(c.argument) + " y"),
                  (std::vector<std::string>{"C:\\p.exe", "x", c.argument, "y"}));
    }
}

TEST(RunProgramTest, ExitCodeComesBackAndWorkingFolderIsUsed) {
    ScratchFolder folder;
    std::string recordPath = folder / "record.txt";
    EXPECT_EQ(RunProgram(testsupport::BinPath(kRecorderProgram), RecorderArguments(recordPath, 3),
                         folder.Path(), true, 0),
              3);
    Record record = ReadRecord(recordPath);
    EXPECT_EQ(record.workingFolder, folder.Path());
}

TEST(RunProgramTest, ArgumentsWithSpacesArriveWholeAndTheSourceArgumentLast) {
    ScratchFolder folder;
    std::string recordPath = folder / "record.txt";
    // What users type: switches, trailing backslashes, quotation marks, empty arguments, CJK.
    const std::vector<std::string> given{recordPath,
                                         "0",
                                         "/S",
                                         "two words",
                                         "/T:C:\\a folder\\x",
                                         "",
                                         "/T:C:\\Out\\",
                                         "C:\\my dir\\",
                                         "a\"b",
                                         "x\\\"y z\\\\",
                                         "\"",
                                         "\xE8\xA8\xAD\xE5\xAE\x9A",
                                         "\xE5\xAE\x89\xE8\xA3\x85 x",
                                         "last"};
    std::vector<std::string> launcherArguments{"launcher"};
    launcherArguments.insert(launcherArguments.end(), given.begin(), given.end());
    std::string arguments = *BuildProgramArguments(ProgramKind::executable, launcherArguments,
                                                   "C:\\packages\\my package.exe");
    ASSERT_EQ(RunProgram(testsupport::BinPath(kRecorderProgram), arguments, folder.Path(), true, 0),
              0);
    Record record = ReadRecord(recordPath);
    std::vector<std::string> expected = given;
    expected.push_back("SFXSOURCE:C:\\packages\\my package.exe");
    EXPECT_EQ(record.arguments, expected);
#ifdef _WIN32
    EXPECT_EQ(record.commandLine,
              "\"" + testsupport::BinPath(kRecorderProgram) + "\" " + arguments);
#endif
}

TEST(RunProgramTest, LongCommandLineStartsTheRightProgramWhole) {
    std::string accented;
    for (int i = 0; i < 20000; ++i) accented += "\xC3\xA9";  // 40000 bytes, 20000 UTF-16 units
    for (const std::string& longArgument : {std::string(20000, 'q'), accented}) {
        ScratchFolder folder;
        std::string recordPath = folder / "record.txt";
        std::string arguments =
            ProgramArgumentText({"launcher", recordPath, "7", longArgument, "last"});
        ASSERT_GT(BuildCommandLine(testsupport::BinPath(kRecorderProgram), arguments).size(), 500u);
        EXPECT_EQ(
            RunProgram(testsupport::BinPath(kRecorderProgram), arguments, folder.Path(), true, 0),
            7);
        Record record = ReadRecord(recordPath);
        EXPECT_EQ(record.arguments,
                  (std::vector<std::string>{recordPath, "7", longArgument, "last"}));
    }
}

TEST(RunProgramTest, BatchLineOverCmdsLimitStartsNothing) {
    ScratchFolder folder;
    const std::string batch = folder / "run.cmd";
    testsupport::WriteWholeFile(batch, "@exit /b 0\r\n");
    // cmd.exe refuses a line over 8191 characters only after it has started; the launcher says
    // so before starting anything.
    EXPECT_EQ(RunProgram(batch, "\"" + std::string(8200, 'x') + "\" ", folder.Path(), true, 0),
              kErrorCommandLineTooLong);
}

TEST(RunProgramTest, CommandLineOverTheSystemLimitStartsNothing) {
    ScratchFolder folder;
    std::string recordPath = folder / "record.txt";
    std::string program = testsupport::BinPath(kRecorderProgram);
    // Built so that the whole line is exactly one character too long for the limit of 32767
    // characters with the terminating zero.
    std::string arguments = RecorderArguments(recordPath, 0);
    std::size_t fixed = BuildCommandLine(program, arguments + "\"\" ").size();
    arguments += "\"" + std::string(32767 - fixed, 'x') + "\" ";
    ASSERT_EQ(BuildCommandLine(program, arguments).size(), 32767u);
    EXPECT_EQ(RunProgram(program, arguments, folder.Path(), true, 0), kErrorCommandLineTooLong);
    EXPECT_FALSE(testsupport::Exists(recordPath));
}

TEST(RunProgramTest, FilesThatCannotBeStartedGiveTheSystemErrorCode) {
    ScratchFolder folder;
    std::string notAProgram = folder / "notaprogram.exe";
    testsupport::WriteWholeFile(notAProgram, "this is text, not a program\n");
#ifdef _WIN32
    const int badFormat = 193;  // ERROR_BAD_EXE_FORMAT
    const int missing = 2;      // ERROR_FILE_NOT_FOUND
#else
    std::filesystem::permissions(notAProgram, std::filesystem::perms::owner_all);
    const int badFormat = 8;  // ENOEXEC
    const int missing = 2;    // ENOENT
#endif
    EXPECT_EQ(RunProgram(notAProgram, "\"x\" ", folder.Path(), true, 0), badFormat);
    EXPECT_EQ(RunProgram(folder / "absent.exe", "\"x\" ", folder.Path(), true, 0), missing);
}
