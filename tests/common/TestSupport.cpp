// Shared helpers of the test binaries.
#include "common/TestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

#ifdef _WIN32
// Join inserts this host separator only when the folder does not already end in a slash or a
// backslash.
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

// An empty folder yields the name alone. For example, on POSIX, ("/tmp/x", "a") gives "/tmp/x/a",
// while ("/tmp/x/", "a") gives "/tmp/x/a" with no separator added.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + kSeparator + name;
}

// The SFX_ macros are folder paths fixed at build time.
std::string FixturePath(const std::string& name) { return Join(SFX_FIXTURE_DIR, name); }
std::string CorpusPath(const std::string& name) { return Join(SFX_CORPUS_DIR, name); }
std::string BinPath(const std::string& name) { return Join(SFX_BIN_DIR, name); }
std::string SourcePath(const std::string& name) { return Join(SFX_SOURCE_DIR, name); }

// Reads in binary mode and throws std::runtime_error when the file cannot be opened. u8path lets
// UTF-8 names work on every platform.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Opening truncates any existing file; throws when the file cannot be opened.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The error_code overload never throws: any failure to check counts as "absent".
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::u8path(path), error);
}

// The name combines a steady-clock tick count with a process-wide atomic counter, so folders made
// in the same tick, even on different threads, still differ. create_directories throws on failure.
ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path folder = fs::temp_directory_path() /
                      ("sfxtest_" + std::to_string(stamp) + "_" + std::to_string(counter++));
    fs::create_directories(folder);
    path = folder.string();
}

// Uses the error_code overloads throughout, so the destructor never throws. The permission pass
// stops at its first error, and removal is still attempted.
ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // Read-only entries would stop the removal on Windows; make everything writable first.
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path, error);
}

// Records the box and answers kResultOk, as though the user had confirmed; the owner window is
// ignored.
int RecordingUserInterface::ShowMessageBox(const std::string& text, const std::string& caption,
                                           unsigned style, platform::WindowHandle) {
    shown.push_back({text, caption, style});
    return platform::kResultOk;
}

// Counts every call, including ones that repeat the current state.
void RecordingUserInterface::ShowWaitCursor(bool on) {
    waitCursorOn = on;
    ++waitCursorChanges;
}

// Layout: imageBytes copies of 'I', six marker bytes, the block length as four little-endian
// bytes, then the block and the archive. For example, a length of 0x0102 is written as 02 01 00
// 00.
std::string PackageBytes(std::size_t imageBytes, std::uint32_t blockLength,
                         const std::string& block, const std::string& archive) {
    std::string bytes(imageBytes, 'I');
    bytes += std::string(2, '\x0B') + std::string(2, '\xAF') + std::string(2, '\x0B');
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(blockLength >> (8 * i)));
    return bytes + block + archive;
}

// For example, "/tmp/x" becomes "\tmp\x" and then gains one more leading backslash, giving
// "\\tmp\x". Relative host paths gain nothing.
std::string CorePath(const std::string& hostPath) {
    std::string result = hostPath;
    for (char& c : result)
        if (c == '/') c = '\\';
    if (!hostPath.empty() && hostPath[0] == '/') result = "\\" + result;
    return result;
}

// Creates each prefix in turn: for "a\b", first root\a and then root\a\b. Prefixes that already
// exist are skipped, so repeated calls are harmless.
void Tree::AddFolder(const std::string& relative) const {
    std::string path = root;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = relative.find('\\', start);
        path = root + "\\" + relative.substr(0, slash);
        if (!platform::PathExists(path)) platform::MakeFolder(path);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

// The parent folders are made first, from the part before the last backslash; a bare name needs no
// folder.
void Tree::AddFile(const std::string& relative, const std::string& bytes) const {
    std::size_t slash = relative.rfind('\\');
    if (slash != std::string::npos) AddFolder(relative.substr(0, slash));
    CFile file(*this / relative, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
}

// Checks with the same core path form that the code under test writes.
bool Tree::Has(const std::string& relative) const { return platform::PathExists(*this / relative); }

}  // namespace testsupport

// glibc's mktime frees and copies its time zone name on every call under a lock of its own that
// ThreadSanitizer cannot see; readers on several threads set file times at the same time.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\n"; }
