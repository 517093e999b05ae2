// The platform's file, folder, search and process calls with names no ANSI code page spells
// (Polish, Cyrillic, CJK, emoji) and with paths beyond the classic 260-character limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "common/TestSupport.h"
#include "platform/CommandLine.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectorySearch.h"
#include "platform/File.h"
#include "platform/FileMove.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

using testsupport::Join;
using testsupport::ScratchFolder;

namespace {

// The last name mixes the others with spaces. The emoji takes four UTF-8 bytes and a surrogate
// pair in UTF-16.
const char* const kNames[] = {u8"Łódź", u8"Ольга", u8"日本", u8"😀", u8"Łódź 日本 😀"};

// Writes through the platform's CFile rather than the C++ library, so the path conversion under
// test is the one that creates the file.
void WriteFile(const std::string& path, const std::string& bytes) {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
}

// The buffer is sized from GetLength and then cut to the count Read returns, so a short read
// yields fewer bytes, not trailing zeros.
std::string ReadFile(const std::string& path) {
    CFile file(path, CFile::modeRead);
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    bytes.resize(file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return bytes;
}

// The names in a folder as the C++ library sees them (its own conversion, not ours).
std::set<std::string> NamesOnDisk(const std::string& folder) {
    std::set<std::string> names;
    // u8path and u8string leave the UTF-8 conversion to the standard library. A match with kNames
    // therefore shows that the platform layer wrote the same name the library reads back.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder)))
        names.insert(entry.path().filename().u8string());
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> result;
    // getline drops each newline, so the record's closing newline adds no element. An empty
    // argument written as a bare line still yields an empty string.
    for (std::string line; std::getline(lines, line);) result.push_back(line);
    return result;
}

// Restores the current folder when the test ends.
class CurrentFolderGuard {
public:
    // The folder is saved at construction and restored in the destructor, however the test ends.
    CurrentFolderGuard() { platform::GetCurrentFolder(saved); }
    ~CurrentFolderGuard() { platform::SetCurrentFolder(saved); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    std::string saved;
};

// Sets an environment variable for this process (and the programs it starts) while it lives.
class EnvironmentGuard {
public:
    // Notes whether the variable existed, and its old value, before overwriting it. That way the
    // destructor can tell an unset variable from one that was set to empty.
    EnvironmentGuard(std::string name, const std::string& value) : name(std::move(name)) {
        const char* old = std::getenv(this->name.c_str());
        if (old) saved = old;
        wasSet = old != nullptr;
        Set(&value);
    }
    // Puts the old value back, or removes the variable if it had none before.
    ~EnvironmentGuard() { Set(wasSet ? &saved : nullptr); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // Null removes the variable.
    void Set(const std::string* value) {
#ifdef _WIN32
        // The wide runtime call also sets the system's environment block, which children get;
        // "NAME=" removes the variable.
        _wputenv(std::filesystem::u8path(name + "=" + (value ? *value : "")).wstring().c_str());
#else
        // The last argument 1 makes setenv overwrite a value that is already set.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
#endif
    }
    std::string name, saved;
    bool wasSet = false;
};

// Starts a program and waits for it; its exit code, or the start's error as a negative number.
long long RunToEnd(const std::string& commandLine) {
    // Start returns zero on success. A nonzero error is negated so callers can tell it from any
    // exit code, and long long holds every 32-bit error negated.
    platform::CProcess process;
    if (std::uint32_t error = process.Start(commandLine, {}, platform::kShowHide))
        return -static_cast<long long>(error);
    process.WaitDispatchingMessages();
    return process.ExitCode();
}

// Wraps the text without escaping, so no argument may contain a quote. An empty argument becomes
// "" and still counts as one.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TEST(UnicodePathTest, NonAsciiNamesAreCreatedListedReadAndDeleted) {
    ScratchFolder scratch;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        // The file inside is named after its folder and holds the name's own UTF-8 bytes, so
        // contents, size and listing can all be checked against the name.
        const std::string folder = scratch / name;
        const std::string file = Join(folder, std::string(name) + ".txt");
        ASSERT_TRUE(platform::MakeFolder(folder));
        WriteFile(file, name);
        EXPECT_EQ(NamesOnDisk(scratch.Path()).count(name), 1u);  // the name, not "?" or "_"
        EXPECT_NE(platform::ReadAttributes(folder) & platform::kAttributeDirectory, 0u);
        EXPECT_EQ(platform::ReadAttributes(file) & platform::kAttributeDirectory, 0u);
        EXPECT_TRUE(platform::PathExists(file));
        EXPECT_EQ(ReadFile(file), name);
        EXPECT_TRUE(platform::SetFileTimes(file, 1000000000, 1000000000));

        std::vector<platform::DirectoryItem> items;
        ASSERT_TRUE(platform::ListFolder(folder, items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].name, std::string(name) + ".txt");
        // The size equals the name's byte count because WriteFile stored exactly those bytes.
        EXPECT_EQ(items[0].sizeBytes, std::string(name).size());
        platform::CDirectorySearch search;
        ASSERT_TRUE(search.Start(Join(folder, "*.txt")));
        EXPECT_EQ(search.Current().name, std::string(name) + ".txt");

        const std::string moved = Join(folder, std::string(name) + " moved");
        EXPECT_TRUE(platform::MoveFileReplacing(file, moved));
        EXPECT_TRUE(platform::RemoveFile(moved));
        // The search is closed before RemoveFolder, so no open search on the folder is left when
        // it is removed.
        search.Close();
        EXPECT_TRUE(platform::RemoveFolder(folder));
        EXPECT_FALSE(platform::PathExists(folder));
    }
    // Every folder made in the loop was removed, so the scratch folder must end empty.
    EXPECT_TRUE(NamesOnDisk(scratch.Path()).empty());
}

TEST(UnicodePathTest, PathsBeyondTheClassicLimitWorkInEveryForm) {
    ScratchFolder scratch;
    // Declared after the scratch folder, so it is destroyed first: the current folder leaves the
    // scratch tree before that tree is removed.
    CurrentFolderGuard currentFolder;
    const std::string component = u8"Łódź 日本 folder 0123456789";
    std::vector<std::string> levels;  // relative to the scratch folder
    std::string relative;
    // Adds components until the scratch path plus the relative part reaches 320 bytes of UTF-8.
    // Each prefix is kept in levels so folders can be made parent first and removed child first.
    while (scratch.Path().size() + relative.size() < 320) {
        relative += (relative.empty() ? "" : "\\") + component;
        levels.push_back(relative);
    }
    const std::string deep = scratch.Path() + "\\" + relative;
    for (const std::string& level : levels)
        ASSERT_TRUE(platform::MakeFolder(scratch.Path() + "\\" + level)) << level.size();
    const std::string file = deep + u8"\\😀 data.bin";
    // Guards that the file really lies past the limit before any later check depends on that.
    ASSERT_GT(file.size(), 260u);
    WriteFile(file, "long");

    std::string forwardSlashes = file;
    for (char& c : forwardSlashes)
        if (c == '\\') c = '/';
    // The relative form resolves only once the current folder is the scratch folder.
    // CurrentFolderGuard puts the old one back.
    ASSERT_TRUE(platform::SetCurrentFolder(scratch.Path()));
    const std::string relativeFile = relative + u8"\\😀 data.bin";
    ASSERT_GT(relativeFile.size(), 260u);
    // The same file is reached three ways: as an absolute backslash path, the same path with
    // forward slashes, and a path relative to the current folder. Each is longer than 260.
    for (const std::string& form : {file, forwardSlashes, relativeFile}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(ReadFile(form), "long");
        EXPECT_EQ(platform::ReadAttributes(form) & platform::kAttributeDirectory, 0u);
        EXPECT_TRUE(platform::PathExists(form));
        EXPECT_TRUE(platform::SetFileTimes(form, 1000000000, 1000000000));
    }
    // A trailing backslash on a folder must still read as a directory.
    EXPECT_NE(platform::ReadAttributes(deep + "\\") & platform::kAttributeDirectory, 0u);

    std::vector<platform::DirectoryItem> items;
    ASSERT_TRUE(platform::ListFolder(deep, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, u8"😀 data.bin");
    // Four bytes is the length of "long", written above.
    EXPECT_EQ(items[0].sizeBytes, 4u);
    platform::CDirectorySearch search;
    // Start already stands on the first match, so Current is read before the first Next. count is
    // used rather than the set's size, so any other entries the search reports do not matter.
    ASSERT_TRUE(search.Start(deep + "\\*"));
    std::set<std::string> found;
    do found.insert(search.Current().name);
    while (search.Next());
    search.Close();
    EXPECT_EQ(found.count(u8"😀 data.bin"), 1u);

    // Moves between two forms of path, relative source and absolute target, past the limit.
    EXPECT_TRUE(platform::MoveFileReplacing(relativeFile, file + " moved"));
    EXPECT_TRUE(platform::RemoveFile(file + " moved"));
    // Deepest first, using relative paths that resolve against the scratch folder, which is still
    // current.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        EXPECT_TRUE(platform::RemoveFolder(*level)) << level->size();  // relative ones
    EXPECT_TRUE(NamesOnDisk(scratch.Path()).empty());
}

TEST(UnicodePathTest, CurrentFolderAndFullPathKeepNonAsciiNames) {
    ScratchFolder scratch;
    CurrentFolderGuard currentFolder;
    const std::string folder = scratch / u8"Łódź 日本";
    ASSERT_TRUE(platform::MakeFolder(folder));
    ASSERT_TRUE(platform::SetCurrentFolder(folder));
    std::string current;
    ASSERT_TRUE(platform::GetCurrentFolder(current));
    // The folder read back must be the same UTF-8 text given to SetCurrentFolder.
    EXPECT_EQ(current, folder);
    // "x\\.." cancels out against the current folder, so "x" need not exist.
    EXPECT_EQ(platform::FullPath(u8"x\\..\\Ольга.txt"), Join(folder, u8"Ольга.txt"));
}

TEST(UnicodePathTest, ProgramInANonAsciiFolderLearnsItsPathTempFolderAndArguments) {
    ScratchFolder scratch;
    const std::string programFolder = scratch / u8"Łódź 日本";
    ASSERT_TRUE(platform::MakeFolder(programFolder));
    ASSERT_TRUE(platform::MakeFolder(scratch / u8"Ольга"));
#ifdef _WIN32
    const std::string program = Join(programFolder, u8"😀 platformargs.exe");
    // On Windows TMP is set with a trailing separator. Elsewhere TMPDIR is set without one and the
    // expected value adds "/", so TempFolder is expected to end in a separator on both.
    EnvironmentGuard temp("TMP", Join(scratch / u8"Ольга", ""));
    const std::string expectedTemp = Join(scratch / u8"Ольга", "");
#else
    const std::string program = Join(programFolder, u8"😀 platformargs");
    EnvironmentGuard temp("TMPDIR", scratch / u8"Ольга");
    const std::string expectedTemp = scratch / u8"Ольга" + "/";
#endif
    // The helper is copied into the non-ASCII folder, so ModulePath must report a non-ASCII path.
    std::filesystem::copy_file(std::filesystem::u8path(testsupport::BinPath(
#ifdef _WIN32
                                   "platformargs.exe"
#else
                                   "platformargs"
#endif
                                   )),
                               std::filesystem::u8path(program));
    const std::string record = scratch / u8"日本 record.txt";
    // The first argument is the record file platformargs writes to. The empty last one checks that
    // empty arguments survive.
    const std::vector<std::string> given{record, u8"Łukasz", u8"Ω arg", u8"😀", u8"山田 Ольга", ""};
    std::string commandLine = Quoted(program);
    for (const std::string& argument : given) commandLine += " " + Quoted(argument);

    // Zero means platformargs got its record argument and wrote the file. It returns 100 or 101 on
    // its own failures, and RunToEnd returns a negative number if the start failed.
    ASSERT_EQ(RunToEnd(commandLine), 0);
    // The record lists the module path, the temp folder, then the arguments from the first on,
    // which equals the given list.
    std::vector<std::string> expected{program, expectedTemp};
    expected.insert(expected.end(), given.begin(), given.end());
    EXPECT_EQ(Lines(ReadFile(record)), expected);
}

TEST(UnicodePathTest, ArgumentsArriveAsTheSystemSplitsThem) {
    ScratchFolder scratch;
    const std::string record = scratch / u8"Ольга.txt";
    const std::string recorder =
        Quoted(testsupport::BinPath(testsupport::kRecorderProgram)) + " " + Quoted(record) + " 0";
    // Each tail: what the recorder (the system's own splitting on Windows) must receive, and what
    // our splitting of the same line must give.
    const char* const tails[] = {
        u8"Łukasz \"Ω arg\" 😀 日本",
        "a\\\"b \"C:\\Out\\\\\" C:\\a\\b",
        "x\"y z\"w \"\" last",
        "  spaced\targs  ",
    };
    for (const char* tail : tails) {
        SCOPED_TRACE(tail);
        // The recorder writes the raw command line, then the working folder, then its arguments.
        // That is why the comparison skips two lines.
        ASSERT_EQ(RunToEnd(recorder + " " + tail), 0);
        std::vector<std::string> recorded = Lines(ReadFile(record));
        ASSERT_GE(recorded.size(), 2u);
        // SplitCommandLine puts the program itself at index 0, which the erase below drops.
        std::vector<std::string> ours = platform::SplitCommandLine(recorder + " " + tail);
        ours.erase(ours.begin());  // the recorder lists its arguments from the first on
        EXPECT_EQ(std::vector<std::string>(recorded.begin() + 2, recorded.end()), ours);
    }
}
