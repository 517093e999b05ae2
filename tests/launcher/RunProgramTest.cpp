// Starting a program and waiting for it, with the recording test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/TestSupport.h"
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

// The quoted arguments that tell the recorder where to write and how to exit.
std::string RecorderArguments(const std::string& recordPath, int exitCode) {
    return BuildLauncherArguments({"launcher", recordPath, std::to_string(exitCode)});
}

}  // namespace

TEST(ArgumentTextTest, LauncherArgumentsQuotedWhereNeededAndSourceArgumentLast) {
    EXPECT_EQ(BuildLauncherArguments({"C:\\launcher.exe"}), "");
    // "/S" bare: an installer that reads its own command line must see its switch as typed.
    EXPECT_EQ(BuildLauncherArguments({"C:\\launcher.exe", "/S", "/T:C:\\x y", "", "/T:C:\\x"}),
              "/S \"/T:C:\\x y\" \"\" /T:C:\\x ");
    std::string text;
    AppendSourceArgument(text, "C:\\pack.exe");
    EXPECT_EQ(text, "SFXSOURCE:C:\\pack.exe ");
    AppendSourceArgument(text, "C:\\my packs\\pack.exe");
    EXPECT_EQ(text, "SFXSOURCE:C:\\pack.exe \"SFXSOURCE:C:\\my packs\\pack.exe\" ");
    // The program's own path stays quoted.
    EXPECT_EQ(BuildCommandLine("C:\\t\\prog.exe", "SFXSOURCE:C:\\pack.exe "),
              "\"C:\\t\\prog.exe\" SFXSOURCE:C:\\pack.exe ");
    EXPECT_EQ(BuildCommandLine("C:\\t\\prog.exe", ""), "C:\\t\\prog.exe");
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
    std::string arguments = BuildLauncherArguments(launcherArguments);
    AppendSourceArgument(arguments, "C:\\packages\\my package.exe");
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
    ScratchFolder folder;
    std::string recordPath = folder / "record.txt";
    std::string longArgument(20000, 'q');
    std::string arguments =
        BuildLauncherArguments({"launcher", recordPath, "7", longArgument, "last"});
    ASSERT_GT(BuildCommandLine(testsupport::BinPath(kRecorderProgram), arguments).size(), 500u);
    EXPECT_EQ(RunProgram(testsupport::BinPath(kRecorderProgram), arguments, folder.Path(), true, 0),
              7);
    Record record = ReadRecord(recordPath);
    EXPECT_EQ(record.arguments, (std::vector<std::string>{recordPath, "7", longArgument, "last"}));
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
