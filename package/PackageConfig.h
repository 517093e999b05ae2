// Reading the package's configuration block: its keys, their defaults and the archive password.
#pragma once

#include <string>

#include "xml/XmlReader.h"

// The root element of every configuration block.
constexpr char kConfigurationRoot[] = "VQ_ZCD";
// The keys: children of the root, each read by the launcher and written by sfxpack.
namespace configkey {
constexpr char kMessage[] = "Message";  // written empty; the launcher does not read it
constexpr char kTitle[] = "Title";
constexpr char kRun[] = "Run";
constexpr char kProg[] = "Prog";
constexpr char kUsePassword[] = "UsePW";
constexpr char kPackageId[] = "pid";
constexpr char kWait[] = "Wait";
constexpr char kCache[] = "Cache";
}  // namespace configkey
// The Wait value that waits for every process the program starts.
constexpr char kWaitForAll[] = "all";
// The Cache value that extracts once into the user's cache.
constexpr char kCacheForUser[] = "user";
// Prog when it is absent or the block cannot be read: show the popup.
constexpr int kDefaultProgressSetting = 1;

// Reads a number as the runtime's atoi does: leading white space, an optional sign, decimal
// digits; anything else gives 0.
int AtoiLike(const std::string& text);

// The configuration block behind a reader. Every lookup starts again at the root's first child,
// so the order of the keys in the block does not matter.
class CPackageConfig {
public:
    // True when the block is well formed and its root is the configuration root; otherwise no
    // key will be found.
    bool Load(const std::string& blockText);
    // False after Load of a text that does not parse (whatever its root).
    bool IsWellFormed() const { return wellFormed; }
    // The decoded text of the first child element named key; false when there is none.
    bool FindText(const char* key, std::string& value);
    // The key's text read as AtoiLike does; false (value untouched) when there is none.
    bool FindNumber(const char* key, int& value);
    const CXmlReader& Reader() const { return reader; }

private:
    CXmlReader reader;
    bool loaded = false;
    bool wellFormed = true;
};

// What start-up asks: the Prog value, kDefaultProgressSetting when absent or unreadable.
// The popup is hidden exactly when it is 0.
int ReadProgressSetting(const std::string& blockText);

// What the run reads, each key with its default when absent.
struct RunSettings {
    std::string run;              // program to start, relative to the extraction folder (UTF-8)
    std::string title;            // popup caption, UTF-8 ("Loading" is the caller's default)
    int usePassword = 0;          // UsePW: non-zero gives the password to the archive reader
    bool hasPackageId = false;    // whether pid was present
    std::string packageId;        // the decoded pid text, bytes as stored
    std::string archivePassword;  // MD5 hex of packageId; empty without pid
    bool waitForAll = false;      // Wait is "all": the run waits for every process Run starts
    bool damaged = false;         // the block holds text that does not parse: nothing may run
    bool cacheForUser = false;    // Cache is "user": extract once into the user's cache
};
// Reads Run, Title, UsePW and pid, in that order. Run and Title are converted to UTF-8. An empty
// block gives the defaults; a block with text that does not parse is marked damaged.
RunSettings ReadRunSettings(const std::string& blockText);

// A value decoded from the block as UTF-8: the block is in the ANSI code page unless its prolog
// declares UTF-8.
std::string BlockTextToUtf8(const std::string& blockText, const std::string& decoded);

// The archive password of a package id: the MD5 digest of its bytes as 32 lowercase hex digits.
std::string ArchivePasswordOf(const std::string& packageId);
