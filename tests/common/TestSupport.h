// Shared helpers of the test binaries: where fixtures are, scratch folders, folder trees, a
// recording UI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Application.h"

namespace testsupport {

// Paths in the form the running platform reads ("Z:\..." under Wine).
std::string FixturePath(const std::string& name);  // build/fixtures, made by real tools
std::string CorpusPath(const std::string& name);   // tests/corpus, third-party archives
std::string BinPath(const std::string& name);      // the tree's bin folder
std::string SourcePath(const std::string& name);   // the checkout
// Joins with the platform's separator.
std::string Join(const std::string& folder, const std::string& name);
// A host path as the portable core writes paths: backslashes, and a form that passes the
// clean-up's drive rule ("\\tmp\..." natively, which POSIX reads as "//tmp/...", the same folder).
std::string CorePath(const std::string& hostPath);

// The argument-recording helper program in the tree's bin folder (tests/launcher/recordargs).
#ifdef _WIN32
constexpr char kRecorderProgram[] = "recordargs.exe";
#else
constexpr char kRecorderProgram[] = "recordargs";
#endif

// A package's bytes: imageBytes filler bytes standing in for the launcher image, the marker (made
// from pieces, so that no test binary carries it), the block length, block and archive.
std::string PackageBytes(std::size_t imageBytes, std::uint32_t blockLength,
                         const std::string& block, const std::string& archive);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A fresh, empty folder under the system's temporary folder, removed with all its contents
// when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return Join(path, name); }

private:
    std::string path;
};

// A folder tree under a scratch folder, written and inspected with core paths.
class Tree {
public:
    Tree() : root(CorePath(scratch.Path())) {}
    const std::string& Root() const { return root; }
    std::string operator/(const std::string& relative) const { return root + "\\" + relative; }
    // Creates the file and every folder above it; contents default to the relative path.
    void AddFile(const std::string& relative, const std::string& bytes = "x") const;
    void AddFolder(const std::string& relative) const;
    bool Has(const std::string& relative) const;

private:
    testsupport::ScratchFolder scratch;
    std::string root;
};

// Records every message box instead of showing it, and the wait cursor's state.
class RecordingUserInterface : public platform::IUserInterface {
public:
    struct Shown {
        std::string text, caption;
        unsigned style;
    };
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                       platform::WindowHandle owner) override;
    void ShowWaitCursor(bool on) override;

    std::vector<Shown> shown;
    bool waitCursorOn = false;
    int waitCursorChanges = 0;
};

// An application object for tests with a recording UI installed.
class TestApplication : public CApplication {
public:
    explicit TestApplication(std::string name = "tests") : CApplication(std::move(name)) {
        SetUserInterface(&ui);
    }
    RecordingUserInterface ui;
};

}  // namespace testsupport
